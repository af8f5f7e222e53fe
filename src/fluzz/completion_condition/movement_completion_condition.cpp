/*
 * Moves a pet by force towards a random point and tells when that move is over. The work happens
 * inside isComplete, which has side effects: the first call with a body picks the target, and each
 * call that does not end the move applies one more push. The pet must therefore be polled once per
 * step for a steady motion.
 */
#include "fluzz/completion_condition/movement_completion_condition.h"

#include <cmath>

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_part_component.h"
#include "utils/clock.h"
#include "utils/log.h"
#include "utils/random.h"

namespace fluzz {

// The clock starts here, before a target is chosen. A radius of 30 at speed 10 gives 300 ms.
MovementCompletionCondition::MovementCompletionCondition(double radius, double speed)
    : _radius(radius),
      _speed(speed),
      _startTimeMs(Clock::instance().nowMs()),
      // Whole milliseconds of radius / speed × 100 ms; a zero speed never times out early.
      _targetDurationMs(speed != 0 ? static_cast<qint64>(std::floor(radius / speed * 1000.0 / 10.0)) : 0) {}

bool MovementCompletionCondition::isComplete(Fluzz& fluzz) {
  b2Body* body = fluzz.body();
  if (!body) return false;
  if (!_target) _updateTarget(fluzz);
  // Time is checked before arrival, so a pet that arrives just as time runs out gets no final
  // push.
  if (Clock::instance().nowMs() - _startTimeMs >= _targetDurationMs) {
    logConsole(QStringLiteral("時間到結束移動"));
    return true;
  }
  if (b2Distance(body->GetPosition(), *_target) <= kArrivalDistance) {
    _applyDirectionalJumpForce(fluzz);
    return true;
  }
  _moveTowardsTarget(fluzz);
  return false;
}

void MovementCompletionCondition::_moveTowardsTarget(Fluzz& fluzz) {
  b2Body* body = fluzz.body();
  b2Vec2 d = *_target - body->GetPosition();
  // Normalize returns the old length and leaves d as the unit direction, which the force below
  // relies on.
  const float distance = d.Normalize();
  const double f = std::max(distance / 6.0, 0.1);
  // The pull weakens as the pet gets closer: at speed 10 it is 50 from 30 units away and 20 from
  // 12.
  body->ApplyForceToCenter(static_cast<float>(_speed * f) * d, true);
}

void MovementCompletionCondition::_applyDirectionalJumpForce(Fluzz& fluzz) {
  b2Body* body = fluzz.body();
  b2Vec2 v = *_target - body->GetPosition();
  v.Normalize();
  // Replaces the velocity instead of adding to it, leaving the pet at 1 unit per second towards
  // the target.
  body->SetLinearVelocity(v);
  // A nearly vertical direction keeps the current facing, so the pet does not flip over a tiny
  // sideways part.
  if (std::abs(v.x) > 0.1f) {
    for (auto* part : fluzz.partComponents()) part->facesLeft = v.x < 0;
  }
}

void MovementCompletionCondition::_updateTarget(Fluzz& fluzz) {
  b2Body* body = fluzz.body();
  const QSizeF size = fluzz.game() ? fluzz.game()->gameSize() : QSizeF();
  const double w = fluzz.properties().width(), h = fluzz.properties().height();
  // Positions at which the whole pet is inside the window.
  const double left = w / 2, top = h / 2;
  // In a window 100 wide, a pet 10 wide may have its centre from 5 up to, but not including, 95.
  const double right = w / 2 + (size.width() - w), bottom = h / 2 + (size.height() - h);
  const b2Vec2 p = body->GetPosition();
  while (_attempts != kMaxAttempts) {
    const double theta = Random().nextDouble() * 2 * M_PI;
    const b2Vec2 candidate(static_cast<float>(p.x + _radius * std::cos(theta)),
                           static_cast<float>(p.y + _radius * std::sin(theta)));
    ++_attempts;
    if (left <= candidate.x && candidate.x < right && top <= candidate.y && candidate.y < bottom) {
      _target = candidate;
      return;
    }
  }
  logConsole(fluzz.info().id + QStringLiteral("超出遊戲範圍") +
             QStringLiteral(" (%1, %2)").arg(p.x).arg(p.y));
  const b2Vec2 centre(static_cast<float>((left + right) / 2), static_cast<float>((top + bottom) / 2));
  // After ten misses the pet itself is put at the window's centre, which is also the target. Body
  // and target then coincide, so the isComplete call that led here ends the move.
  _target = centre;
  _attempts = 0;
  body->SetTransform(centre, body->GetAngle());
}

void MovementCompletionCondition::applyJumpForce(Fluzz& fluzz) {
  b2Body* body = fluzz.body();
  if (!body) return;
  const double s = static_cast<double>(fluzz.gameParameter().wildSpeed) / 10.0 / 1000000.0;
  // Only the sign of the sideways speed matters. With s = 5 a pet running right gets the force
  // (10, -15), where negative y is up; one without sideways speed is pushed straight up.
  const float vx = body->GetLinearVelocity().x;
  const double sx = vx > 0 ? 1 : (vx < 0 ? -1 : 0);
  body->ApplyForceToCenter(b2Vec2(static_cast<float>(2 * sx * s), static_cast<float>(-3 * s)), true);
}

}  // namespace fluzz
