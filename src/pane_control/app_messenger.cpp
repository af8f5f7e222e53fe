#include "pane_control/app_messenger.h"

namespace fluzz {

channel::MessengerHub& appMessengerHub() {
  // Never destroyed: plug-ins may still hold handlers on it while statics are torn down.
  static auto* hub = new channel::MessengerHub;
  return *hub;
}

}  // namespace fluzz
