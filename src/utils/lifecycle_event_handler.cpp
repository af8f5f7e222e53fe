/*
 * Hands out one shared handler, made at the first call and never deleted.
 */
#include "utils/lifecycle_event_handler.h"

namespace fluzz {

LifecycleEventHandler& lifecycleEventHandler() {
  static LifecycleEventHandler* handler = new LifecycleEventHandler();  // process lifetime
  return *handler;
}

}  // namespace fluzz
