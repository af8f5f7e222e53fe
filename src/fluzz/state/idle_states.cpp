/*
 * Keeps the pet at rest for a random time and then offers what it does next. When a stay's timed
 * condition completes, the state machine asks for candidates: IdleState offers a weighted list,
 * while FakeIdleState and PetState use the base list and so lead back to IdleState.
 */
#include "fluzz/state/idle_states.h"

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_animation.h"
#include "fluzz/fluzz_physics.h"
#include "fluzz/fluzz_stack_joint.h"
#include "fluzz/mouse_control_behavior/mouse_behaviors.h"
#include "fluzz/state/move_states.h"
#include "fluzz/state/needs_states.h"
#include "service/audio_service.h"

namespace fluzz {

namespace {
std::unique_ptr<CompletionCondition> idleTime(const Fluzz& fluzz) {
  const auto& p = fluzz.gameParameter();
  return std::make_unique<TimedCompletionCondition>(static_cast<double>(p.idleTimeMin),
                                                    static_cast<double>(p.idleTimeMax));
}
}  // namespace

IdleState::IdleState(Fluzz& fluzz) : FluzzState(idleTime(fluzz), defaultMouseBehaviors()) {}

void IdleState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("idle_idle"));
  fluzz.isDragging = false;
  fluzz.isThrown = false;
  // Whichever state the pet came from, an idle pet is not part of a stack, so both joints go.
  if (fluzz.jointAbove) fluzz.jointAbove->destroyJoint();
  if (fluzz.jointBelow) fluzz.jointBelow->destroyJoint();
  fluzz.physics().changeToNormalMassData();
}

// Candidates are built for every choice and the unchosen ones dropped, so their constructors must
// not have side effects on the pet.
std::vector<StateTransition> IdleState::nextStates(Fluzz& fluzz) {
  const auto& p = fluzz.gameParameter();
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<IdleState>(fluzz), p.idleProbability});
  next.push_back({std::make_shared<WalkState>(fluzz), p.walkProbability});
  next.push_back({std::make_shared<RunState>(fluzz), p.runProbability});
  next.push_back({std::make_shared<WildState>(fluzz), p.wildProbability});
  // With a limit of 2, a count of 1 still adds both needs and a count of 2 adds neither.
  auto& count = fluzz.actionCount();
  if (count.count() < count.limit())
    next.push_back({std::make_shared<HungryState>(fluzz), p.hungryProbability});
  if (count.count() < count.limit()) next.push_back({std::make_shared<PooingState>(), p.pooProbability});
  return next;
}

void IdleFullState::onEnter(Fluzz& fluzz) {
  // Has to run first: it plays "idle_idle", which would otherwise replace "idle_full".
  IdleState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("idle_full"));
  fluzz.animation().showHandAnimation();
}

FakeIdleState::FakeIdleState(Fluzz& fluzz) : FluzzState(idleTime(fluzz), dragBehaviors()) {}

void FakeIdleState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("idle_idle"));
}

// Without the hover behaviour, petting cannot restart itself during the stay.
PetState::PetState() : FluzzState(std::make_unique<TimedCompletionCondition>(2, 5), pauseBehaviors()) {}

void PetState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  fluzz.playSound(fluzz.audioService().playPet());
  fluzz.reportAchievement(GameAchievementType::touch);
  setAnimationsByActionName(fluzz, QStringLiteral("pet"));
}

}  // namespace fluzz
