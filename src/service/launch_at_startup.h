#pragma once

#include <QString>

namespace fluzz {

// Start-with-the-desktop registration. `setup` records the application's name and executable
// at start; the settings page switches it on and off. On Linux this is an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop).
class LaunchAtStartup {
 public:
  static LaunchAtStartup& instance();

  void setup(const QString& appName, const QString& appPath);
  bool enable();
  bool disable();
  bool isEnabled() const;

  QString entryPath() const;

 private:
  QString _appName;
  QString _appPath;
};

}  // namespace fluzz
