#include "utils/frame_scheduler.h"

namespace fluzz {

FrameScheduler& FrameScheduler::instance() {
  static FrameScheduler scheduler;
  return scheduler;
}

void FrameScheduler::addPostFrameCallback(std::function<void()> callback) {
  _callbacks.push_back(std::move(callback));
}

void FrameScheduler::runPostFrameCallbacks() {
  auto due = std::move(_callbacks);
  _callbacks.clear();
  for (auto& cb : due) cb();
}

}  // namespace fluzz
