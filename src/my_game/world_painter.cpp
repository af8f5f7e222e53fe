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
  std::unordered_map<const void*, Drawn> now;
  now.reserve(_lastBoxes.size() + 4);
  for (const auto& c : game.children()) {
    const auto* body = dynamic_cast<const BodyComponent*>(c.get());
    if (!body) continue;
    _pieces.clear();
    body->drawnPieces(_pieces);
    // A component's changed pieces, where they were and where they are, each as one box: the
    // two mostly overlap and merge first (a region of many small boxes costs more to clear and
    // fill through than the pixels it would save).
    QRect was, is;
    for (const BodyComponent::DrawnPiece& piece : _pieces) {
      if (piece.box.isEmpty()) continue;
      const Drawn drawn{piece.box.toAlignedRect().adjusted(-1, -1, 1, 1), piece.stamp};
      const auto last = _lastBoxes.find(piece.key);
      if (last == _lastBoxes.end()) {
        is |= drawn.box;
      } else {
        if (last->second.box != drawn.box || last->second.stamp != drawn.stamp) {
          was |= last->second.box;
          is |= drawn.box;
        }
        _lastBoxes.erase(last);
      }
      now.emplace(piece.key, drawn);
    }
    if (!was.isEmpty()) dirty.push_back(was);
    if (!is.isEmpty()) dirty.push_back(is);
  }
  // Pieces gone since (their components left, or no longer draw them).
  for (const auto& [key, drawn] : _lastBoxes) dirty.push_back(drawn.box);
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
