#include "my_game/world_painter.h"

#include <vector>

#include "skeleton/deferred_fills.h"

namespace fluzz {

namespace {

// The union of many rectangles, merged in pairs, then pairs of those, and so on: adding them one
// by one to a growing region costs the size of that region each time.
QRegion unite(const std::vector<QRect>& rects) {
  if (rects.empty()) return {};
  std::vector<QRegion> parts(rects.begin(), rects.end());
  for (size_t step = 1; step < parts.size(); step *= 2) {
    for (size_t i = 0; i + step < parts.size(); i += 2 * step) parts[i] = parts[i].united(parts[i + step]);
  }
  return parts.front();
}

}  // namespace

QRegion DirtyRegionTracker::collect(const Game& game) {
  std::vector<QRect> dirty;
  std::unordered_map<const Component*, Drawn> now;
  now.reserve(_lastBoxes.size() + 4);
  for (const auto& c : game.children()) {
    const auto* body = dynamic_cast<const BodyComponent*>(c.get());
    if (!body) continue;
    const QRectF box = body->drawnBox();
    if (box.isEmpty()) continue;
    const Drawn drawn{box.toAlignedRect().adjusted(-1, -1, 1, 1), body->drawnStamp()};
    now.emplace(body, drawn);
    const auto last = _lastBoxes.find(body);
    if (last == _lastBoxes.end() || last->second.box != drawn.box || last->second.stamp != drawn.stamp) {
      // Where it was next to where it is: the two mostly overlap and merge first.
      if (last != _lastBoxes.end()) dirty.push_back(last->second.box);
      dirty.push_back(drawn.box);
    }
  }
  for (const auto& [component, drawn] : _lastBoxes) {
    if (!now.contains(component)) dirty.push_back(drawn.box);
  }
  _lastBoxes = std::move(now);
  return unite(dirty);
}

long paintWorld(QPainter& painter, Game& game, const QRegion& region, bool clear) {
  if (region.isEmpty()) return 0;
  painter.save();
  painter.setClipRegion(region);
  if (clear) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : region) painter.fillRect(r, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  long filled = 0;
  {
    // The pets' fills are made once all are recorded, in two bands of rows at once.
    skeleton::DeferredFills fills;
    game.renderGame(painter, &region);
    filled = fills.run();
  }
  painter.restore();
  return filled;
}

}  // namespace fluzz
