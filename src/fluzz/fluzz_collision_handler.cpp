/*
 * Sorts both pets of a contact into groups by the kind of their current state and applies the
 * first rule that fits. The groups overlap (a pet in the air is both moving and airborne, a
 * stacked one both active and passive), so the order of the tests decides the outcome. Landing is
 * applied to both pets first and does not end the handling; a stack or a merge does. What remains
 * goes to the bump rule, which changes at most one of the two pets.
 */
#include "fluzz/fluzz_collision_handler.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_stack_joint.h"
#include "fluzz/fluzz_state.h"
#include "fluzz/state/idle_states.h"
#include "fluzz/state/move_states.h"
#include "fluzz/state/pointer_states.h"
#include "fluzz/state/stack_states.h"
#include "fluzz/state/summon_states.h"
#include "service/all_services.h"
#include "service/game_service.h"

namespace fluzz {

namespace {

// A pet without a state matches no kind, so it fits none of the groups below.
bool isKind(const Fluzz& fluzz, std::initializer_list<StateKind> kinds) {
  const auto state = fluzz.currentState();
  if (!state) return false;
  for (StateKind k : kinds)
    if (state->kind() == k) return true;
  return false;
}

bool isIdle(const Fluzz& f) {
  return isKind(f, {StateKind::idle, StateKind::idleFull});
}
bool isMovement(const Fluzz& f) {
  return isKind(f, {StateKind::wild, StateKind::walk, StateKind::run, StateKind::air});
}
bool isAirborne(const Fluzz& f) {
  return isKind(f, {StateKind::roll, StateKind::fall, StateKind::air});
}
bool isStack(const Fluzz& f) {
  return isKind(f, {StateKind::stackA1, StateKind::stackA2, StateKind::stackB1, StateKind::stackB2,
                    StateKind::stackBFromDrag, StateKind::stackBFromHit});
}
// Only the A kinds lie on another pet; the B kinds are the carriers.
bool isUpperStack(const Fluzz& f) {
  return isKind(f, {StateKind::stackA1, StateKind::stackA2});
}
bool isFake(const Fluzz& f) {
  return isKind(f, {StateKind::fakeIdle, StateKind::fakeSummonAppear});
}
bool isDragged(const Fluzz& f) {
  return isKind(f, {StateKind::drag});
}

// Can lie down on another pet: thrown and on its way down.
bool isFalling(const Fluzz& f) {
  return f.isThrown && isKind(f, {StateKind::air, StateKind::fall});
}
// Stacked pets qualify as well, upper ones included, so a stack can grow beyond two pets.
bool canCarry(const Fluzz& f) {
  return isIdle(f) || isStack(f);
}

// Stacked, hungry and waiting pets are left out, so dragging a pet onto one of them is a bump and
// not a merge.
bool isMergePartner(const Fluzz& f) {
  return isIdle(f) || isMovement(f) || isAirborne(f);
}
bool isActive(const Fluzz& f) {
  return isDragged(f) || isStack(f);
}
bool isPassive(const Fluzz& f) {
  return isIdle(f) || isMovement(f) || isAirborne(f) || isStack(f) ||
         isKind(f, {StateKind::waitingCleanup, StateKind::hungry});
}

// Angles (degrees, y downwards, 90 = straight below) at which the resting pet counts as under
// the falling one.
constexpr double kStackMinAngle = 50;
constexpr double kStackMaxAngle = 130;

}  // namespace

void CollisionHandler::onCollision(Fluzz& a, Fluzz& b) {
  _landing(a);
  _landing(b);
  if (_isStackConditionMet(a, b)) {
    _notify(false);
    return;
  }
  // Tested before the real merge, so a pair with a demonstration pet in it never depends on
  // canUseGacha(). One such pet is enough to put both into the merge state.
  if (_isFakeMergeCollision(a, b)) {
    a.setCurrentState(std::make_shared<FakeMergeState>());
    b.setCurrentState(std::make_shared<FakeMergeState>());
    _notify(true);
    return;
  }
  if (_isMergeCollision(a, b)) {
    a.setCurrentState(std::make_shared<MergeState>());
    b.setCurrentState(std::make_shared<MergeState>());
    _notify(true);
    return;
  }
  _isNormalCollision(a, b);
}

bool CollisionHandler::canUseGacha() {
  return AllServices::instance().game.get().canUseGacha();
}

void CollisionHandler::_landing(Fluzz& fluzz) {
  // FallState still counts as falling in the stack test that follows, so landing does not cost the
  // pet its chance to stack on this same contact.
  if (fluzz.isThrown && isKind(fluzz, {StateKind::air})) fluzz.setCurrentState(std::make_shared<FallState>());
}

bool CollisionHandler::_isStackConditionMet(Fluzz& a, Fluzz& b) {
  Fluzz* falling = nullptr;
  Fluzz* resting = nullptr;
  if (isFalling(a) && canCarry(b)) {
    falling = &a;
    resting = &b;
  } else if (isFalling(b) && canCarry(a)) {
    falling = &b;
    resting = &a;
  } else {
    return false;
  }
  // A pet carries one pet and lies on one pet: a second link on either side would leave the
  // first pair welded with nobody holding its joint.
  if (falling->jointBelow || resting->jointAbove) return false;
  if (!falling->body() || !resting->body()) return false;
  const b2Vec2 top = falling->body()->GetPosition();
  const b2Vec2 bottom = resting->body()->GetPosition();
  // With y growing downwards, a larger y is lower: the falling pet must not be below the resting
  // one.
  if (top.y > bottom.y) return false;
  // Direction from the falling to the resting pet. A resting pet 3 below and 1 to the right gives
  // about 72 degrees and is accepted; 1 below and 3 to the right gives about 18, and 3 to the left
  // about 162, so both are refused.
  const double angle =
      std::abs(std::atan2(double(bottom.y) - top.y, double(bottom.x) - top.x)) * 180.0 / std::numbers::pi;
  if (angle < kStackMinAngle || angle > kStackMaxAngle) return false;
  _handleStack(*falling, *resting);
  return true;
}

void CollisionHandler::_handleStack(Fluzz& upper, Fluzz& lower) {
  upper.setCurrentState(std::make_shared<StackA1State>());
  // A lower pet that itself lies on a third pet keeps lying there; it only gains a load.
  if (!isUpperStack(lower)) lower.setCurrentState(std::make_shared<StackB1State>());
  auto joint = std::make_shared<FluzzStackJoint>(upper.weakFromThis(), lower.weakFromThis());
  // These two links own the joint object. createJoints() keeps only a weak reference until the end
  // of the frame, so without them the object would be gone and the pets would never be joined.
  upper.jointBelow = joint;
  lower.jointAbove = joint;
  joint->createJoints();
}

bool CollisionHandler::_isFakeMergeCollision(const Fluzz& a, const Fluzz& b) {
  return isFake(a) || isFake(b);
}

bool CollisionHandler::_isMergeCollision(const Fluzz& a, const Fluzz& b) {
  const bool candidate = (isDragged(a) && isMergePartner(b)) || (isDragged(b) && isMergePartner(a));
  // The game service is asked only once the pair itself qualifies: one pet dragged, the other a
  // possible partner.
  return candidate && canUseGacha();
}

void CollisionHandler::_isNormalCollision(Fluzz& a, Fluzz& b) {
  // A pet in the air knocks nobody dizzy and is not knocked dizzy. A thrown pet that failed the
  // stack test ends here.
  if (isAirborne(a) || isAirborne(b)) return;
  Fluzz* target = nullptr;
  if (isActive(a) && isPassive(b)) {
    if (isUpperStack(a) && !isStack(b)) {
      // Bumping into a free pet makes the upper pet get off its carrier.
      a.setCurrentState(std::make_shared<IdleState>(a));
      return;
    }
    // Only the passive side is hit. A pet dragged into a hungry one keeps its drag state while the
    // hungry one turns dizzy.
    target = &b;
  } else if (isActive(b) && isPassive(a)) {
    if (isUpperStack(b) && !isStack(a)) {
      b.setCurrentState(std::make_shared<IdleState>(b));
      return;
    }
    target = &a;
  } else {
    return;
  }
  _notify(false);
  target->setCurrentState(std::make_shared<DizzyState>());
  target->reportAchievement(GameAchievementType::collision);
}

// True stands for both the real and the demonstration merge, false for a stack or a bump.
void CollisionHandler::_notify(bool isMerge) {
  if (collisionNotify) collisionNotify->onCollision(isMerge);
}

}  // namespace fluzz
