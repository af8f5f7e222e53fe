#pragma once

#include <functional>
#include <vector>

#include "utils/change_notifier.h"

namespace fluzz {

// End-of-frame callbacks: work that must not run inside a physics step or a paint (joint
// creation, mass changes) is queued here and run once, after the current frame, by whoever
// drives frames (the game loop, or the window's paint cycle). Callbacks queued while the
// queue runs wait for the next frame. Listeners are told when a callback arrives in an empty
// queue, so a frame driver that has stopped for want of work can start again.
class FrameScheduler : public ChangeNotifier {
 public:
  static FrameScheduler& instance();

  void addPostFrameCallback(std::function<void()> callback);
  void runPostFrameCallbacks();
  bool hasPending() const { return !_callbacks.empty(); }
  void clear() { _callbacks.clear(); }

 private:
  std::vector<std::function<void()>> _callbacks;
};

}  // namespace fluzz
