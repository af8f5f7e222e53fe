#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace fluzz {

// Collects where the pointer-taking pieces of the window are (pets, book, dialogs, badges) as
// FrameCollectorWrappers measure them, and hands the window that set as its input region: only
// those rectangles take the pointer, everything else reaches the desktop. The region goes out
// once per event-loop turn, and only when the set of rectangles changed.
//
// On Windows the plug-in's colour key makes the window click-through, so there it records
// nothing and sends nothing.
class FrameService {
 public:
  // Receives the rectangles (global logical pixels, in wrapper-id order).
  using RegionSink = std::function<void(const std::vector<QRect>& rects)>;

  // The process-wide service, made at first use; its sink sends "setInputRegion" with
  // {"rects": [x, y, width, height, ...]} on the "pane_control" channel.
  static FrameService& instance();

  explicit FrameService(RegionSink sink);
  FrameService(const FrameService&) = delete;
  FrameService& operator=(const FrameService&) = delete;

  // Whether this platform feeds an input region at all.
  static constexpr bool feedsInputRegion() {
#if defined(_WIN32)
    return false;
#else
    return true;
#endif
  }

  void update(int id, QPoint globalTopLeft, QSize size);
  void remove(int id);

  // What is recorded now (empty on Windows).
  std::vector<QRect> rects() const;
  // Sends now what a queued flush would send; tests call it instead of spinning the loop.
  void flush();
  void setRegionSink(RegionSink sink) {
    _sink = std::move(sink);
  }

 private:
  void scheduleFlush();

  RegionSink _sink;
  std::map<int, QRect> _rects;
  std::optional<std::vector<QRect>> _sent;
  bool _flushQueued = false;
};

}  // namespace fluzz
