/*
 * Provides the behaviour that pet states share: what happens on entering and leaving, how the next
 * state is drawn, and how pointer events reach the state's mouse behaviours. A subclass steers the
 * draw by overriding nextStates(), whose weighted candidates chooseNextState() picks from.
 * Animations, mass and gravity are handled by the pet's own helpers, so the state itself keeps
 * only its completion condition and its behaviours.
 */
#include "fluzz/fluzz_state.h"

#include <stdexcept>

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_animation.h"
#include "fluzz/fluzz_physics.h"
#include "fluzz/state/idle_states.h"
#include "utils/random.h"

namespace fluzz {

const char* stateKindName(StateKind kind) {
  // Indexed by the enum's value, so the order must match StateKind exactly. A kind added there
  // needs its name at the same position here.
  static const char* const names[] = {
      "IdleState",
      "IdleFullState",
      "FakeIdleState",
      "PetState",
      "HungryState",
      "FoodAppearState",
      "ChewState",
      "EnjoyState",
      "PooingState",
      "WaitingCleanupState",
      "PooRemovingState",
      "PooRemoveAfter",
      "WalkState",
      "RunState",
      "WildState",
      "AirState",
      "FallState",
      "RollState",
      "DragState",
      "HitState",
      "DizzyState",
      "SummonAppearState",
      "FakeSummonAppearState",
      "MergeState",
      "FakeMergeState",
      "RecycleState",
      "StackA1State",
      "StackA2State",
      "StackB1State",
      "StackB2State",
      "StackBStateFromDragState",
      "StackBStateFromHitState",
  };
  return names[static_cast<int>(kind)];
}

FluzzState::FluzzState(std::unique_ptr<CompletionCondition> completionCondition,
                       MouseBehaviors mouseBehaviors)
    : _completionCondition(std::move(completionCondition)), _mouseBehaviors(std::move(mouseBehaviors)) {}

FluzzState::~FluzzState() = default;

void FluzzState::onEnter(Fluzz& fluzz) {
  if (fluzz.info().id == QLatin1String("fluzz_001")) fluzz.animation().hideHatAnimation();
  fluzz.animation().showHandAnimation();
}

// Fades out what this state started and restores the shape's mass. The mass reset also removes
// gravity and velocity, so none of the state's motion carries over.
void FluzzState::onExit(Fluzz& fluzz) {
  fluzz.animation().clearTrackAnimation();
  fluzz.physics().changeToNormalMassData();
}

// By default idling is the only candidate, so it is certain to be drawn.
std::vector<StateTransition> FluzzState::nextStates(Fluzz& fluzz) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<IdleState>(fluzz), 1});
  return next;
}

std::shared_ptr<FluzzState> FluzzState::chooseNextState(Fluzz& fluzz) {
  const auto candidates = nextStates(fluzz);
  if (candidates.empty()) throw std::invalid_argument("nextStates 列表中必須至少包含一個狀態");
  qint64 total = 0;
  // A negative weight counts as 0, so it cannot reduce the chances of the others.
  for (const auto& t : candidates) total += std::max<qint64>(t.weight, 0);
  // All weights 0: nothing can be drawn; the pet idles.
  if (total <= 0) return std::make_shared<IdleState>(fluzz);
  // The sum of the weights has to fit an int.
  const qint64 r = Random().nextInt(static_cast<int>(total));
  qint64 sum = 0;
  for (auto& t : nextStates(fluzz)) {
    sum += std::max<qint64>(t.weight, 0);
    // Each candidate covers as many values of r as its weight. With weights 1 and 3, r = 0 picks
    // the first and r = 1 to 3 the second; a weight of 0 is never picked.
    if (r < sum) return std::move(t.state);
  }
  return std::make_shared<IdleState>(fluzz);
}

std::optional<FluzzAction> FluzzState::setAnimationsByActionName(Fluzz& fluzz, const QString& actionKey) {
  return fluzz.animation().setExtraAnimations(actionKey);
}

void FluzzState::pointerDown(Fluzz& fluzz, b2Vec2 point) {
  // A behaviour may switch the state; this object (and its behaviours) stay alive meanwhile.
  auto self = shared_from_this();
  for (auto& b : _mouseBehaviors) b->onPointerDown(fluzz, point);
}

void FluzzState::pointerMove(Fluzz& fluzz, b2Vec2 point) {
  auto self = shared_from_this();
  // Each behaviour gets the event, even when an earlier one has already switched the pet to
  // another state.
  for (auto& b : _mouseBehaviors) b->onPointerMove(fluzz, point);
}

void FluzzState::pointerUp(Fluzz& fluzz) {
  auto self = shared_from_this();
  for (auto& b : _mouseBehaviors) b->onPointerUp(fluzz);
}

void FluzzState::hover(Fluzz& fluzz) {
  auto self = shared_from_this();
  for (auto& b : _mouseBehaviors) b->onHover(fluzz);
}

}  // namespace fluzz
