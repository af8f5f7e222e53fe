/*
 * Appends fixed names to the application support directory, which is looked up on each call, so
 * nothing is cached.
 */
#include "service/preferences/preferences_path_provider.h"

#include "utils/app_dir.h"

namespace fluzz {

QString PreferencesPathProviderBase::getBackupDir() const {
  return applicationSupportDirectory() + QStringLiteral("/prefs_backups");
}

QString WindowsPreferencesPathProvider::getPrefsFilePath() const {
  return applicationSupportDirectory() + QStringLiteral("/shared_preferences.json");
}

}  // namespace fluzz
