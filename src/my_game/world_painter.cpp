#include "my_game/world_painter.h"

#include <algorithm>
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
  _dirty.clear();
  _now.clear();
  _seen.assign(_last.size(), 0);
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
      const Drawn drawn{piece.key, piece.box.toAlignedRect().adjusted(-1, -1, 1, 1), piece.stamp};
      const auto last = std::lower_bound(_last.begin(), _last.end(), drawn);
      const auto at = static_cast<size_t>(last - _last.begin());
      if (last == _last.end() || last->key != piece.key || _seen[at]) {
        is |= drawn.box;
      } else {
        if (last->box != drawn.box || last->stamp != drawn.stamp) {
          was |= last->box;
          is |= drawn.box;
        }
        _seen[at] = 1;
      }
      _now.push_back(drawn);
    }
    if (!was.isEmpty()) _dirty.push_back(was);
    if (!is.isEmpty()) _dirty.push_back(is);
  }
  // Pieces gone since (their components left, or no longer draw them).
  for (size_t i = 0; i < _last.size(); ++i) {
    if (!_seen[i]) _dirty.push_back(_last[i].box);
  }
  // A key met twice keeps what it drew first.
  std::stable_sort(_now.begin(), _now.end());
  _now.erase(
      std::unique(_now.begin(), _now.end(), [](const Drawn& a, const Drawn& b) { return a.key == b.key; }),
      _now.end());
  std::swap(_last, _now);
  return unite(_dirty);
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
