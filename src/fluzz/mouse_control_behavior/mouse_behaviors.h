#pragma once

// The pointer behaviours of the behaviour states.

#include <QtGlobal>
#include <deque>
#include <optional>

#include "fluzz/mouse_control_behavior/mouse_behavior.h"

namespace fluzz {

// A click (under 300 ms) makes the pet react; a longer press without moving drops it.
class PauseOnClickBehavior : public MouseBehavior {
 public:
  void onPointerDown(Fluzz& fluzz, b2Vec2 point) override;
  void onPointerUp(Fluzz& fluzz) override;

 private:
  std::optional<qint64> _pressTimeMs;
};

// Pressing and moving at least `threshold` world units picks the pet up.
class DragOnLongPressBehavior : public MouseBehavior {
 public:
  explicit DragOnLongPressBehavior(double threshold = 0.1) : _threshold(threshold) {}
  void onPointerDown(Fluzz& fluzz, b2Vec2 point) override;
  void onPointerMove(Fluzz& fluzz, b2Vec2 point) override;
  void onPointerUp(Fluzz& fluzz) override;

 private:
  double _threshold;
  std::optional<b2Vec2> _pressPoint;
};

// Hovering for two whole seconds (from the first hover in this state) pets the pet.
class PetOnMouseMoveBehavior : public MouseBehavior {
 public:
  void onHover(Fluzz& fluzz) override;

 private:
  std::optional<qint64> _firstHoverMs;
};

// The held pet follows the pointer (kept inside the window) and is thrown on release with the
// velocity of its last moves.
class ThrowOnDragDropBehavior : public MouseBehavior {
 public:
  static constexpr size_t kMaxPoints = 5;
  void onPointerMove(Fluzz& fluzz, b2Vec2 point) override;
  void onPointerUp(Fluzz& fluzz) override;

 private:
  std::deque<b2Vec2> _points;
  std::optional<qint64> _lastMoveMs;
  bool _moved = false;
};

MouseBehaviors defaultMouseBehaviors();
MouseBehaviors pauseAndDragBehaviors();
MouseBehaviors pauseBehaviors();
MouseBehaviors dragBehaviors();
MouseBehaviors throwBehaviors();
MouseBehaviors noBehaviors();

}  // namespace fluzz
