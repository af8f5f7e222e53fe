#pragma once

#include <qcoro/qcorotask.h>

namespace fluzz {

// The first start-up step: launch-at-login registration, removal of the earlier installer's
// start-up shortcut, the service registry, the preferences store and the language. Fails with
// "load prefs error" when the stored preferences cannot be read.
class AppInitializer {
 public:
  static QCoro::Task<> initialize();

  // Deletes "<startup folder>\Fluzz Mates.lnk" when any entry of the folder ends with that
  // name. The folder is APPDATA + "\Microsoft\Windows\Start Menu\Programs\Startup"; without
  // APPDATA (any non-Windows desktop) there is nothing to remove.
  static void removeLegacyStartupShortcut();
};

}  // namespace fluzz
