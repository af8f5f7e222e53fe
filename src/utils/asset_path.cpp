#include "utils/asset_path.h"

#include <QDir>

#include "channel/plugin_host.h"

namespace fluzz {

QString assetRoot() {
  QString overridden = qEnvironmentVariable("FLUZZ_ASSET_DIR");
  if (!overridden.isEmpty()) return overridden;
  return QString::fromStdString(channel::executableFolder());
}

QString assetPath(const QString& relative) {
  return QDir(assetRoot()).filePath(relative);
}

}  // namespace fluzz
