/*
 * Keeps one rectangle per wrapper id and sends the non-empty ones to a sink. Changes only queue a
 * zero-delay flush, which compares the current list with the last one sent before calling the
 * sink.
 */
#include "pane_control/frame_service.h"

#include <QTimer>

#include "pane_control/pane_control.h"

namespace fluzz {
namespace {

// Flattens the list to four integers per rectangle, so two rectangles give eight.
void sendInputRegion(const std::vector<QRect>& rects) {
  std::vector<int32_t> flat;
  flat.reserve(rects.size() * 4);
  for (const QRect& r : rects) flat.insert(flat.end(), {r.x(), r.y(), r.width(), r.height()});
  // Nobody waits for the answer: without the plug-in or its window there is nothing to shape.
  PaneControl::getMethodChannel().invokeMethod("setInputRegion",
                                               channel::EncodableMap{{"rects", std::move(flat)}});
}

}  // namespace

FrameService& FrameService::instance() {
  static FrameService service(sendInputRegion);
  return service;
}

FrameService::FrameService(RegionSink sink) : _sink(std::move(sink)) {}

void FrameService::update(int id, QPoint globalTopLeft, QSize size) {
  if constexpr (!feedsInputRegion()) return;
  const QRect rect(globalTopLeft, size);
  auto it = _rects.find(id);
  // An unchanged rectangle queues nothing, so repeated builds of a still piece cost no flush.
  if (it != _rects.end() && it->second == rect) return;
  _rects[id] = rect;
  scheduleFlush();
}

void FrameService::remove(int id) {
  if constexpr (!feedsInputRegion()) return;
  if (_rects.erase(id) != 0) scheduleFlush();
}

std::vector<QRect> FrameService::rects() const {
  std::vector<QRect> out;
  out.reserve(_rects.size());
  for (const auto& [id, rect] : _rects) {
    // An empty rectangle stays recorded under its id but is left out of the region.
    if (!rect.isEmpty()) out.push_back(rect);
  }
  return out;
}

void FrameService::scheduleFlush() {
  if (_flushQueued) return;
  _flushQueued = true;
  // Many wrappers report in one frame; the window hears about the result once.
  QTimer::singleShot(0, [this] { flush(); });
}

void FrameService::flush() {
  // Cleared first, so a change made while the sink runs can queue a new flush.
  _flushQueued = false;
  std::vector<QRect> now = rects();
  // Before the first send there is nothing to compare with, so even an empty list goes out.
  if (_sent && *_sent == now) return;
  _sent = now;
  if (_sink) _sink(now);
}

}  // namespace fluzz
