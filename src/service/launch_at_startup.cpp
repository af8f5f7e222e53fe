/*
 * Registers the application for desktop start by writing or removing one .desktop file. Nothing is
 * cached: the file's existence is the state, so a change made outside the program shows at the
 * next `isEnabled`. `setup` has to come first, since without a name the other operations report
 * false.
 */
#include "service/launch_at_startup.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace fluzz {

LaunchAtStartup& LaunchAtStartup::instance() {
  static LaunchAtStartup shared;
  return shared;
}

void LaunchAtStartup::setup(const QString& appName, const QString& appPath) {
  _appName = appName;
  _appPath = appPath;
}

// With the name "App" this gives "autostart/App.desktop" below the user's configuration directory.
// A different name means a different entry.
QString LaunchAtStartup::entryPath() const {
  QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QDir(config).filePath(QStringLiteral("autostart/") + _appName + QStringLiteral(".desktop"));
}

bool LaunchAtStartup::enable() {
  if (_appName.isEmpty() || _appPath.isEmpty()) return false;
  QDir().mkpath(QFileInfo(entryPath()).absolutePath());
  QSaveFile file(entryPath());
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Exec= takes a quoted path so folders with spaces work.
  QString quoted = QStringLiteral("\"") +
                   QString(_appPath).replace(QLatin1Char('"'), QStringLiteral("\\\"")) + QStringLiteral("\"");
  // Both values go into a single arg() call, so a "%2" inside the name is not taken for a
  // placeholder.
  QString entry =
      QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nX-GNOME-Autostart-enabled=true\n")
          .arg(_appName, quoted);
  file.write(entry.toUtf8());
  return file.commit();
}

bool LaunchAtStartup::disable() {
  if (_appName.isEmpty()) return false;
  QFile file(entryPath());
  // An entry that is already absent counts as success.
  return !file.exists() || file.remove();
}

bool LaunchAtStartup::isEnabled() const {
  return !_appName.isEmpty() && QFile::exists(entryPath());
}

}  // namespace fluzz
