/*
 * Finds which parts of the world changed between two calls and repaints only inside a given
 * region. The tracker compares a fresh snapshot of boxes and stamps with the one kept from the
 * previous call, then keeps the fresh one.
 */
#include "my_game/world_painter.h"

#include "skeleton/deferred_fills.h"

namespace fluzz {

QRegion DirtyRegionTracker::collect(const Game& game) {
  QRegion dirty;
  std::unordered_map<const Component*, Drawn> now;
  now.reserve(_lastBoxes.size() + 4);
  for (const auto& c : game.children()) {
    const auto* body = dynamic_cast<const BodyComponent*>(c.get());
    if (!body) continue;
    const QRectF box = body->drawnBox();
    if (box.isEmpty()) continue;
    // Rounds outward, then grows: a box spanning x 10.2 to 20.7 becomes 10 to 21, then 9 to 22.
    const Drawn drawn{box.toAlignedRect().adjusted(-1, -1, 1, 1), body->drawnStamp()};
    now.emplace(body, drawn);
    const auto last = _lastBoxes.find(body);
    if (last == _lastBoxes.end() || last->second.box != drawn.box || last->second.stamp != drawn.stamp)
      dirty += drawn.box;
  }
  // The second pass adds the old boxes, so a component that moved or left is also erased where it
  // was.
  for (const auto& [component, drawn] : _lastBoxes) {
    auto it = now.find(component);
    if (it == now.end() || it->second.box != drawn.box || it->second.stamp != drawn.stamp) dirty += drawn.box;
  }
  _lastBoxes = std::move(now);
  return dirty;
}

void paintWorld(QPainter& painter, Game& game, const QRegion& region, bool clear) {
  if (region.isEmpty()) return;
  painter.save();
  painter.setClipRegion(region);
  if (clear) {
    // Source mode overwrites pixels; under SourceOver a transparent fill would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : region) painter.fillRect(r, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  {
    // The pets' fills are made once all are recorded, in two bands of rows at once.
    skeleton::DeferredFills fills;
    game.renderGame(painter, &region);
  }
  painter.restore();
}

}  // namespace fluzz
