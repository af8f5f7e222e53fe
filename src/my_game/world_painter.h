#pragma once

// Painting the world cheaply: only the regions that changed since the last frame (each pet's
// old and new drawn box) are cleared and repainted.

#include <QPainter>
#include <QRegion>
#include <unordered_map>

#include "my_game/game.h"

namespace fluzz {

class DirtyRegionTracker {
 public:
  // After a tick: the union of every drawn box now and at the previous call (logical pixels,
  // grown by a pixel for antialiased edges), including components that are gone.
  QRegion collect(const Game& game);
  void reset() { _lastBoxes.clear(); }

 private:
  std::unordered_map<const Component*, QRect> _lastBoxes;
};

// Draws the world into `region`, first cleared to transparent. A widget in a translucent window
// passes `clear` false: the window has cleared the region already, and clearing it again would
// wipe what the widgets below (the book) have drawn there.
void paintWorld(QPainter& painter, Game& game, const QRegion& region, bool clear = true);

}  // namespace fluzz
