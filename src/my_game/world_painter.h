#pragma once

// Painting the world cheaply: only the regions that changed since the last frame (the old and
// new drawn boxes of the parts whose pictures changed) are cleared and repainted.

#include <QPainter>
#include <QRegion>
#include <functional>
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
  void reset() { _last.clear(); }

 private:
  struct Drawn {
    const void* key;
    QRect box;
    uint64_t stamp;
    bool operator<(const Drawn& o) const { return std::less<const void*>()(key, o.key); }
  };
  // What every piece drew at the previous call, by key; the vectors are reused from call to
  // call, so a frame allocates nothing here once they have grown.
  std::vector<Drawn> _last, _now;
  std::vector<char> _seen;  // per entry of _last: met again this call
  std::vector<QRect> _dirty;
  std::vector<BodyComponent::DrawnPiece> _pieces;
};

// Draws the world into `region`, first cleared to transparent. A widget in a translucent window
// passes `clear` false: the window has cleared the region already, and clearing it again would
// wipe what the widgets below (the book) have drawn there. Returns the pixels the pets' parts
// filled (a pixel under two parts counts twice), for statistics.
long paintWorld(QPainter& painter, Game& game, const QRegion& region, bool clear = true);

}  // namespace fluzz
