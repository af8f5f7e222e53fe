#pragma once

#include <QRectF>

#include "my_game/game.h"

namespace fluzz {

// An invisible static box around the window. Built from a rectangle in logical pixels: the box
// is centred on the rectangle's centre (in world units) with half-extents equal to the
// rectangle's full width and height taken as world units, so a 20 px thick rectangle 189 px
// outside the window gives a 40-unit wall whose inner face lies 1 px inside it.
class Wall : public BodyComponent {
 public:
  explicit Wall(QRectF rect) : _rect(rect) {}
  const QRectF& rect() const { return _rect; }
  void onMount() override;
  // A static body: nothing to step for.
  bool needsSteps() const override { return false; }
  bool standsStill() const override { return true; }

 private:
  QRectF _rect;
};

}  // namespace fluzz
