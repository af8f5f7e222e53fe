/*
 * Passes each state given to emitLifecycleState() into one Broadcast, which serves the callbacks
 * added through listen(). Callers of lifecycleEventHandler() share the same handler, so they meet
 * on one stream.
 */
#pragma once

#include "utils/broadcast.h"

namespace fluzz {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// Re-publishes the application's life-cycle changes to anyone interested.
class LifecycleEventHandler {
 public:
  void emitLifecycleState(AppLifecycleState state) { _stream.add(state); }
  Subscription listen(std::function<void(const AppLifecycleState&)> onState) {
    return _stream.listen(std::move(onState));
  }

 private:
  Broadcast<AppLifecycleState> _stream;
};

LifecycleEventHandler& lifecycleEventHandler();

}  // namespace fluzz
