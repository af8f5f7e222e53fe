#include "utils/asset_path.h"

#include <QDir>
#include <QFileInfo>

#include "channel/plugin_host.h"

// FLUZZ_DATA_DIR_FROM_BIN and FLUZZ_PLUGIN_DIR_FROM_BIN: the installed data and plug-in
// folders relative to the installed program's folder ("../share/fluzz", "../lib/fluzz"), set by
// the build from the install layout.
#if !defined(FLUZZ_DATA_DIR_FROM_BIN) || !defined(FLUZZ_PLUGIN_DIR_FROM_BIN)
#error "the build sets FLUZZ_DATA_DIR_FROM_BIN and FLUZZ_PLUGIN_DIR_FROM_BIN"
#endif

namespace fluzz {

namespace {

// `relative` (from the installed layout) resolved against the executable's folder when that
// folder exists, else the executable's folder.
QString installedOrBeside(const char* relative) {
  const QDir exe(QString::fromStdString(channel::executableFolder()));
  const QString installed = QDir::cleanPath(exe.filePath(QString::fromUtf8(relative)));
  return QFileInfo(installed).isDir() ? installed : exe.path();
}

}  // namespace

QString assetRoot() {
  QString overridden = qEnvironmentVariable("FLUZZ_ASSET_DIR");
  if (!overridden.isEmpty()) return overridden;
  return installedOrBeside(FLUZZ_DATA_DIR_FROM_BIN);
}

QString assetPath(const QString& relative) {
  return QDir(assetRoot()).filePath(relative);
}

QString pluginFolder() {
  return installedOrBeside(FLUZZ_PLUGIN_DIR_FROM_BIN);
}

}  // namespace fluzz
