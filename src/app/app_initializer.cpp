/*
 * Registers launch at login, deletes an old start-up shortcut, then awaits the preferences and the
 * language in turn. An exception from either await ends the coroutine and reaches whoever awaits
 * it.
 */
#include "app/app_initializer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "service/all_services.h"
#include "service/app_settings.h"
#include "service/launch_at_startup.h"
#include "service/shared_preferences_service.h"
#include "utils/singleton.h"

namespace fluzz {

void AppInitializer::removeLegacyStartupShortcut() {
  QString appData = qEnvironmentVariable("APPDATA");
  if (appData.isEmpty()) return;
  QString folder = QDir::fromNativeSeparators(
      appData + QStringLiteral("\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"));
  QDir dir(folder);
  if (!dir.exists()) return;
  // Hidden and system entries are asked for explicitly, since Qt leaves them out by default and
  // the shortcut could carry either attribute.
  const QStringList entries =
      dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
  for (const QString& name : entries) {
    if (name.endsWith(QLatin1String("Fluzz Mates.lnk"))) {
      // Started and not checked: a shortcut that cannot be removed is left as it is.
      QFile::remove(dir.filePath(QStringLiteral("Fluzz Mates.lnk")));
      return;
    }
  }
}

QCoro::Task<> AppInitializer::initialize() {
  LaunchAtStartup::instance().setup(QCoreApplication::applicationName(),
                                    QCoreApplication::applicationFilePath());
  removeLegacyStartupShortcut();
  AllServices& services = AllServices::instance();
  // A throw here leaves the language unloaded.
  co_await services.sharedPreferences.get().initialize();
  co_await Singleton::getInstance<AppSettings>().loadLang();
}

}  // namespace fluzz
