#pragma once

#include <QRect>
#include <functional>
#include <memory>
#include <optional>

namespace fluzz {

class FrameScheduler;
class FrameService;

// Reports where one pointer-taking piece of the window is: the view that shows the piece calls
// `build()` on every build (layout or paint pass), and at the end of that frame the wrapper
// measures the piece and hands its global rectangle, under its own id, to FrameService. When the
// wrapper goes away FrameService forgets the id. The wrapper draws nothing itself.
class FrameCollectorWrapper {
 public:
  // The piece's global rectangle in logical pixels, or nullopt while it is not on screen.
  using Measure = std::function<std::optional<QRect>()>;

  explicit FrameCollectorWrapper(Measure measure);
  // For tests: explicit frame scheduler and service.
  FrameCollectorWrapper(Measure measure, FrameScheduler& scheduler, FrameService& service);
  ~FrameCollectorWrapper();
  FrameCollectorWrapper(const FrameCollectorWrapper&) = delete;
  FrameCollectorWrapper& operator=(const FrameCollectorWrapper&) = delete;

  // A process-unique number taken when the wrapper starts.
  int id() const { return _id; }
  void build();

 private:
  int _id;
  Measure _measure;
  FrameScheduler& _scheduler;
  FrameService& _service;
  // Shared with the queued end-of-frame callback, which must not run for a gone wrapper.
  std::shared_ptr<bool> _alive;
  bool _measurePending = false;
};

}  // namespace fluzz
