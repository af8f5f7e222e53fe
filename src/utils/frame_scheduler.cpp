/*
 * Queues callbacks and runs them in batches, in the order they were added.
 */
#include "utils/frame_scheduler.h"

namespace fluzz {

FrameScheduler& FrameScheduler::instance() {
  static FrameScheduler scheduler;
  return scheduler;
}

void FrameScheduler::addPostFrameCallback(std::function<void()> callback) {
  const bool wasEmpty = _callbacks.empty();
  _callbacks.push_back(std::move(callback));
  if (wasEmpty) notifyListeners();
}

void FrameScheduler::runPostFrameCallbacks() {
  // Emptying the member first means a callback that queues another finds it empty and notifies
  // listeners again.
  auto due = std::move(_callbacks);
  _callbacks.clear();
  for (auto& cb : due) cb();
}

}  // namespace fluzz
