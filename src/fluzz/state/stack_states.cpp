/*
 * Runs both sides of a stacked pair: the A states belong to the upper pet, the B states to the
 * lower one. The landing states A1 and B1 play an animation and then offer A2 and B2, which last a
 * set time. Dragging or clicking the lower pet swaps B2 for a state that is given the seconds left
 * and hands them back to a new B2. The joints decide when the pair has come apart.
 */
#include "fluzz/state/stack_states.h"

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_physics.h"
#include "fluzz/fluzz_stack_joint.h"
#include "fluzz/mouse_control_behavior/mouse_behaviors.h"
#include "fluzz/state/idle_states.h"
#include "service/audio_service.h"

namespace fluzz {

namespace {
std::unique_ptr<CompletionCondition> timed(double seconds) {
  return std::make_unique<TimedCompletionCondition>(seconds, seconds);
}
}  // namespace

StackA1State::StackA1State() : FluzzState(std::make_unique<AnimationCompleteCondition>(), noBehaviors()) {}

void StackA1State::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  fluzz.playSound(fluzz.audioService().playStack());
  fluzz.reportAchievement(GameAchievementType::stack);
  setAnimationsByActionName(fluzz, QStringLiteral("stackFog"));
}

std::vector<StateTransition> StackA1State::nextStates(Fluzz&) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<StackA2State>(), 1});
  return next;
}

StackA2State::StackA2State() : FluzzState(timed(32), noBehaviors()) {}

void StackA2State::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("prone"));
}

void StackA2State::execute(Fluzz& fluzz) {
  // Nothing changes while the joint below exists. Once it is gone, a pet with another on top turns
  // into a lower pet for the rest of its time (gone after 10 of the 32 s, 22 s remain); otherwise
  // it goes idle.
  if (fluzz.jointBelow) return;
  if (fluzz.jointAbove) {
    fluzz.setCurrentState(std::make_shared<StackB2State>(remainingDuration()));
  } else {
    fluzz.setCurrentState(std::make_shared<IdleState>(fluzz));
  }
}

void StackA2State::onExit(Fluzz& fluzz) {
  // Lowered here so that the next state does not start out as dragged or thrown.
  fluzz.isDragging = false;
  fluzz.isThrown = false;
  FluzzState::onExit(fluzz);
}

StackB1State::StackB1State()
    : FluzzState(std::make_unique<AnimationCompleteCondition>(FluzzPartType::face), pauseAndDragBehaviors()) {
}

void StackB1State::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("stackDown"));
}

std::vector<StateTransition> StackB1State::nextStates(Fluzz&) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<StackB2State>(), 1});
  return next;
}

// Only a missing duration becomes 30; an explicit 0 stays 0.
StackB2State::StackB2State(std::optional<double> duration)
    : FluzzState(timed(duration.value_or(30)), pauseAndDragBehaviors()) {}

void StackB2State::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("idle_idle"));
  // With nothing on top there is no load to lie under, so a dragged pet goes idle. This comes
  // last, so the animation set above cannot override the idle state's own.
  if (!fluzz.jointAbove && fluzz.isDragging) fluzz.setCurrentState(std::make_shared<IdleState>(fluzz));
}

StackBStateFromDragState::StackBStateFromDragState(double duration)
    : FluzzState(timed(duration), throwBehaviors()) {}

void StackBStateFromDragState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  fluzz.playSound(fluzz.audioService().playDrag());
  // A pet may have no body yet, so stopping it is conditional.
  if (fluzz.body()) FluzzPhysics::stopBody(*fluzz.body());
  fluzz.physics().changeToHighMassData();
  setAnimationsByActionName(fluzz, QStringLiteral("catchUp"));
  fluzz.reportAchievement(GameAchievementType::drag);
}

void StackBStateFromDragState::pointerUp(Fluzz& fluzz) {
  FluzzState::pointerUp(fluzz);
  auto current = fluzz.currentState();
  // Time spent in the hand counts: picked up with 18 s left and released after 5, the pet lies
  // under for 13 more.
  fluzz.setCurrentState(std::make_shared<StackB2State>(current ? current->remainingDuration() : 0));
}

std::vector<StateTransition> StackBStateFromDragState::nextStates(Fluzz&) {
  std::vector<StateTransition> next;
  // When the time runs out in the hand, the drag goes on as a plain one.
  next.push_back({std::make_shared<DragState>(), 1});
  return next;
}

// The duration is only stored, not counted down. The hit animation inherited from HitState ends
// this state, so 12 s passed in are still 12 s afterwards.
StackBStateFromHitState::StackBStateFromHitState(double duration) : _duration(duration) {}

std::vector<StateTransition> StackBStateFromHitState::nextStates(Fluzz&) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<StackB2State>(_duration), 1});
  return next;
}

}  // namespace fluzz
