#pragma once

#include <box2d/box2d.h>
#include <QtGlobal>
#include <optional>

#include "fluzz/completion_condition/completion_condition.h"

namespace fluzz {

// Pushes the pet towards a random point `radius` world units away (inside the window) every
// frame, and is over when the pet gets within 5 units of it (with a small push towards it) or
// when ⌊radius / speed × 100⌋ ms have passed.
class MovementCompletionCondition : public CompletionCondition {
 public:
  static constexpr int kMaxAttempts = 10;
  static constexpr double kArrivalDistance = 5;

  MovementCompletionCondition(double radius, double speed);
  bool isComplete(Fluzz& fluzz) override;
  // The push given when a wild run ends: up and onwards.
  void applyJumpForce(Fluzz& fluzz);

  double radius() const { return _radius; }
  double speed() const { return _speed; }
  const std::optional<b2Vec2>& target() const { return _target; }
  int attempts() const { return _attempts; }
  qint64 targetDurationMs() const { return _targetDurationMs; }

 private:
  void _updateTarget(Fluzz& fluzz);
  void _moveTowardsTarget(Fluzz& fluzz);
  void _applyDirectionalJumpForce(Fluzz& fluzz);

  double _radius;
  double _speed;
  std::optional<b2Vec2> _target;
  int _attempts = 0;
  qint64 _startTimeMs;
  qint64 _targetDurationMs;
};

}  // namespace fluzz
