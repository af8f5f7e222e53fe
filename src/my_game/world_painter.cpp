#include "my_game/world_painter.h"

#include "skeleton/deferred_fills.h"

namespace fluzz {

QRegion DirtyRegionTracker::collect(const Game& game) {
  QRegion dirty;
  std::unordered_map<const Component*, QRect> now;
  now.reserve(_lastBoxes.size() + 4);
  for (const auto& c : game.children()) {
    const auto* body = dynamic_cast<const BodyComponent*>(c.get());
    if (!body) continue;
    const QRectF box = body->drawnBox();
    if (box.isEmpty()) continue;
    const QRect rect = box.toAlignedRect().adjusted(-1, -1, 1, 1);
    now.emplace(body, rect);
    dirty += rect;
  }
  for (const auto& [component, rect] : _lastBoxes) {
    auto it = now.find(component);
    if (it == now.end() || it->second != rect) dirty += rect;
  }
  _lastBoxes = std::move(now);
  return dirty;
}

void paintWorld(QPainter& painter, Game& game, const QRegion& region, bool clear) {
  if (region.isEmpty()) return;
  painter.save();
  painter.setClipRegion(region);
  if (clear) {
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
