#pragma once

#include <QString>

namespace fluzz {

// Where the preferences file and its backups lie, below the application support directory.
class PreferencesPathProviderBase {
 public:
  virtual ~PreferencesPathProviderBase() = default;
  virtual QString getPrefsFilePath() const = 0;
  // <application support directory>/prefs_backups
  QString getBackupDir() const;
};

// <application support directory>/shared_preferences.json. The desktop edition this descends
// from joined with a backslash; the directory separator of Qt ("/") works on every platform.
class WindowsPreferencesPathProvider : public PreferencesPathProviderBase {
 public:
  QString getPrefsFilePath() const override;
};

}  // namespace fluzz
