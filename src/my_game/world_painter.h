#pragma once

// Painting the world cheaply: only the regions that changed since the last frame (the old and
// new drawn boxes of the parts whose pictures changed) are cleared and repainted.

#include <QPainter>
#include <QRegion>
#include <unordered_map>
#include <vector>

#include "my_game/game.h"

namespace fluzz {

class DirtyRegionTracker {
 public:
  // After a tick: the union of the drawn boxes, now and at the previous call (logical pixels,
  // grown by a pixel for antialiased edges), of every piece of a component (a pet's part) that
  // came, went, moved its box or changed its drawn stamp since the previous call. Pieces
  // drawing the same picture in the same place add nothing.
  QRegion collect(const Game& game);
  void reset() { _lastBoxes.clear(); }

 private:
  struct Drawn {
    QRect box;
    uint64_t stamp;
  };
  std::unordered_map<const void*, Drawn> _lastBoxes;
  std::vector<BodyComponent::DrawnPiece> _pieces;  // reused from call to call
};

// Draws the world into `region`, first cleared to transparent. A widget in a translucent window
// passes `clear` false: the window has cleared the region already, and clearing it again would
// wipe what the widgets below (the book) have drawn there. Returns the pixels the pets' parts
// filled (a pixel under two parts counts twice), for statistics.
long paintWorld(QPainter& painter, Game& game, const QRegion& region, bool clear = true);

}  // namespace fluzz
