#pragma once

#include "channel/binary_messenger.h"

namespace fluzz {

// The process's one switchboard between the application and its plug-ins, made at first use
// and kept to the end of the process. The host hands `platform()` to its PluginHost; the
// application's channel clients talk through `app()`.
channel::MessengerHub& appMessengerHub();

}  // namespace fluzz
