/*
 * Resolves the folder and creates it, missing parents included, on each call, since nothing is
 * cached.
 */
#include "utils/app_dir.h"

#include <QDir>
#include <QStandardPaths>

namespace fluzz {

QString applicationSupportDirectory() {
  QString dir = qEnvironmentVariable("FLUZZ_APP_DIR");
  if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(dir);
  return dir;
}

}  // namespace fluzz
