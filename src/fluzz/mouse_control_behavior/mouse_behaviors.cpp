/*
 * Turns pointer events on a pet into state changes and, while it is held, into movement of its
 * body. Each behaviour keeps its own press, hover or path data between events and calls
 * setCurrentState once it recognises a gesture. Picking up sets isDragging on the pet, and the
 * throwing behaviour ignores moves without that flag. The functions at the end build the fresh
 * lists that states own.
 */
#include "fluzz/mouse_control_behavior/mouse_behaviors.h"

#include <cmath>

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_physics.h"
#include "fluzz/fluzz_stack_joint.h"
#include "fluzz/fluzz_state.h"
#include "fluzz/state/idle_states.h"
#include "fluzz/state/move_states.h"
#include "fluzz/state/pointer_states.h"
#include "fluzz/state/stack_states.h"
#include "utils/clock.h"

namespace fluzz {

namespace {
bool isKind(const Fluzz& fluzz, std::initializer_list<StateKind> kinds) {
  auto state = fluzz.currentState();
  if (!state) return false;
  for (StateKind k : kinds)
    if (state->kind() == k) return true;
  return false;
}
bool isStackState(const Fluzz& fluzz) {
  return isKind(fluzz, {StateKind::stackA1, StateKind::stackA2, StateKind::stackB1, StateKind::stackB2,
                        StateKind::stackBFromDrag, StateKind::stackBFromHit});
}
}  // namespace

void PauseOnClickBehavior::onPointerDown(Fluzz& fluzz, b2Vec2) {
  // No press time is stored in these two states, so the release that follows returns early and
  // changes nothing.
  if (isKind(fluzz, {StateKind::stackA1, StateKind::stackA2})) return;
  _pressTimeMs = Clock::instance().nowMs();
}

void PauseOnClickBehavior::onPointerUp(Fluzz& fluzz) {
  if (!_pressTimeMs) return;
  const qint64 pressed = Clock::instance().nowMs() - *_pressTimeMs;
  _pressTimeMs.reset();
  auto state = fluzz.currentState();
  if (state && state->kind() == StateKind::stackB2) {
    fluzz.setCurrentState(std::make_shared<StackBStateFromHitState>(state->remainingDuration()));
    return;
  }
  // Whole milliseconds are compared: 299 is still a hit, 300 drops the pet.
  if (pressed > 299) {
    // A long press without moving lets the pet drop.
    if (fluzz.body()) FluzzPhysics::stopBody(*fluzz.body());
    fluzz.setCurrentState(std::make_shared<AirState>());
  } else {
    fluzz.setCurrentState(std::make_shared<HitState>());
  }
}

void DragOnLongPressBehavior::onPointerDown(Fluzz&, b2Vec2 point) {
  _pressPoint = point;
}

void DragOnLongPressBehavior::onPointerMove(Fluzz& fluzz, b2Vec2 point) {
  if (fluzz.isDragging || !_pressPoint) return;
  // Measured from the press point, not from the last move, so slow movement adds up. With 0.1
  // world units, one window pixel is enough.
  if (b2Distance(point, *_pressPoint) < _threshold) return;
  fluzz.isDragging = true;
  auto state = fluzz.currentState();
  if (state && (state->kind() == StateKind::stackB1 || state->kind() == StateKind::stackB2)) {
    // A condition that is not timed gives a null pointer here, and the new state then gets a
    // duration of 0.
    const auto* timed = dynamic_cast<TimedCompletionCondition*>(&state->completionCondition());
    fluzz.setCurrentState(
        std::make_shared<StackBStateFromDragState>(timed ? timed->getRemainingDuration() : 0));
  } else {
    fluzz.setCurrentState(std::make_shared<DragState>());
  }
}

void DragOnLongPressBehavior::onPointerUp(Fluzz& fluzz) {
  fluzz.isDragging = false;
  _pressPoint.reset();
}

void PetOnMouseMoveBehavior::onHover(Fluzz& fluzz) {
  const qint64 now = Clock::instance().nowMs();
  if (!_firstHoverMs) {
    _firstHoverMs = now;
    return;
  }
  // The integer division drops the fraction before the comparison: 1999 ms gives 1 and does
  // nothing, 2000 ms gives 2 and starts the petting.
  if (static_cast<double>((now - *_firstHoverMs) / 1000) >= 1.5)
    fluzz.setCurrentState(std::make_shared<PetState>());
}

void ThrowOnDragDropBehavior::onPointerMove(Fluzz& fluzz, b2Vec2 point) {
  if (!fluzz.isDragging) return;
  _moved = true;
  if (fluzz.jointBelow) fluzz.jointBelow->destroyJoint();
  if (_points.size() >= kMaxPoints) _points.pop_front();
  _points.push_back(point);
  _lastMoveMs = Clock::instance().nowMs();
  b2Body* body = fluzz.body();
  if (!body) return;
  const QSizeF size = fluzz.game() ? fluzz.game()->gameSize() : QSizeF();
  const double w = fluzz.properties().width(), h = fluzz.properties().height();
  // The lower bound is applied last, so it wins when the pet is larger than the window: with w 10
  // and a width of 6 the bounds are 5 and 1, and x becomes 5. std::clamp would be undefined with
  // bounds in that order.
  const auto clampTo = [](double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); };
  const b2Vec2 clamped(static_cast<float>(clampTo(point.x, w / 2, size.width() - w / 2)),
                       static_cast<float>(clampTo(point.y, h / 2, size.height() - h / 2)));
  body->SetTransform(clamped, body->GetAngle());
  // A nudge against the window edge when the pointer is outside the allowed area.
  b2Vec2 towards = point - clamped;
  if (towards.Normalize() > 0) body->ApplyForceToCenter(towards, true);
}

void ThrowOnDragDropBehavior::onPointerUp(Fluzz& fluzz) {
  if (isStackState(fluzz)) return;
  if (!_moved) return;
  if (fluzz.isDragging && !_points.empty() && _lastMoveMs) {
    // At least 0.01 s, so that a release in the same millisecond as the last move does not divide
    // by zero.
    const double dt = std::max(static_cast<double>(Clock::instance().nowMs() - *_lastMoveMs) / 1000.0, 0.01);
    const size_t n = _points.size();
    // Averages the points, newest first, with weights 1, 0.9, 0.81 and so on, and measures from
    // the oldest. For x values 0 to 4 the average is about 2.21, so a dt of 0.01 gives a vx of
    // about 221. A single point gives 0.
    double sx = 0, sy = 0, sw = 0, weight = 1;
    for (size_t i = 0; i < n; ++i) {
      const b2Vec2& p = _points[n - 1 - i];
      sx += weight * p.x;
      sy += weight * p.y;
      sw += weight;
      weight *= 0.9;
    }
    const double vx = (sx / sw - _points.front().x) / dt;
    const double vy = (sy / sw - _points.front().y) / dt;
    b2Body* body = fluzz.body();
    if (body) {
      if (!std::isfinite(vx) || !std::isfinite(vy)) {
        const b2Vec2 keep = body->GetLinearVelocity();  // only the forces go
        FluzzPhysics::stopBody(*body);
        body->SetLinearVelocity(keep);
      } else {
        body->SetLinearVelocity(b2Vec2(static_cast<float>(vx), static_cast<float>(vy)));
      }
    }
    const double speed = std::hypot(vx, vy);
    // Angle between straight down (0, 1) and v, in degrees.
    const double angle = speed > 0 ? std::acos(std::clamp(vy / speed, -1.0, 1.0)) * 180.0 / M_PI : 0;
    // y grows downwards, so 180 degrees is straight up. A throw of (2, -6) has speed 6.3 and angle
    // 162 and rolls; (4, -4) has angle 135 and goes to AirState, as does a velocity that is not
    // finite.
    if (speed >= 5 && angle >= 150) {
      fluzz.setCurrentState(std::make_shared<RollState>());
    } else {
      fluzz.setCurrentState(std::make_shared<AirState>());
    }
  }
  fluzz.isDragging = false;
  _points.clear();
  _lastMoveMs.reset();
}

namespace {
template <typename... B>
MouseBehaviors make(std::unique_ptr<B>... behaviors) {
  // Filled by push_back because an initializer list would have to copy the unique_ptrs. The
  // argument order is the order in which the behaviours get each event.
  MouseBehaviors list;
  (list.push_back(std::move(behaviors)), ...);
  return list;
}
}  // namespace

MouseBehaviors defaultMouseBehaviors() {
  return make(std::make_unique<PauseOnClickBehavior>(), std::make_unique<DragOnLongPressBehavior>(0.1),
              std::make_unique<PetOnMouseMoveBehavior>());
}

MouseBehaviors pauseAndDragBehaviors() {
  return make(std::make_unique<PauseOnClickBehavior>(), std::make_unique<DragOnLongPressBehavior>(0.1));
}

MouseBehaviors pauseBehaviors() {
  return make(std::make_unique<PauseOnClickBehavior>());
}

MouseBehaviors dragBehaviors() {
  return make(std::make_unique<DragOnLongPressBehavior>(0.1));
}

MouseBehaviors throwBehaviors() {
  return make(std::make_unique<ThrowOnDragDropBehavior>());
}

MouseBehaviors noBehaviors() {
  return {};
}

}  // namespace fluzz
