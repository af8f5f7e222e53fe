/*
 * Defers measuring a piece of the window to the end of the frame, then updates or removes its
 * entry in FrameService.
 */
#include "pane_control/frame_collector_wrapper.h"

#include "pane_control/frame_service.h"
#include "utils/frame_scheduler.h"

namespace fluzz {
namespace {

// Ids start at 1.
int nextId() {
  static int last = 0;
  return ++last;
}

}  // namespace

FrameCollectorWrapper::FrameCollectorWrapper(Measure measure)
    : FrameCollectorWrapper(std::move(measure), FrameScheduler::instance(), FrameService::instance()) {}

FrameCollectorWrapper::FrameCollectorWrapper(Measure measure, FrameScheduler& scheduler,
                                             FrameService& service)
    : _id(nextId()),
      _measure(std::move(measure)),
      _scheduler(scheduler),
      _service(service),
      _alive(std::make_shared<bool>(true)) {}

// Clears the shared flag first, so a callback still queued returns before it touches the destroyed
// members.
FrameCollectorWrapper::~FrameCollectorWrapper() {
  *_alive = false;
  _service.remove(_id);
}

void FrameCollectorWrapper::build() {
  // Several builds in one frame need one measurement after it.
  if (_measurePending) return;
  _measurePending = true;
  _scheduler.addPostFrameCallback([this, alive = _alive] {
    if (!*alive) return;
    // Reset before measuring, so a build() made during the measurement queues another one.
    _measurePending = false;
    std::optional<QRect> rect = _measure ? _measure() : std::nullopt;
    if (rect) {
      _service.update(_id, rect->topLeft(), rect->size());
    } else {
      // A piece that is off screen gives up its entry until a later build measures it again.
      _service.remove(_id);
    }
  });
}

}  // namespace fluzz
