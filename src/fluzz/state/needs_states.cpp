/*
 * Runs the pet's two needs as chains of short states. A click on a hungry pet leads through food,
 * chewing and enjoyment to IdleFullState; pooing leads by itself to the wait for cleanup, where a
 * click starts the removal. The steps between take no pointer input and end after a fixed time or
 * with an animation. Entering HungryState or PooingState raises the action count that IdleState
 * compares with its limit.
 */
#include "fluzz/state/needs_states.h"

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_animation.h"
#include "fluzz/fluzz_part_component.h"
#include "fluzz/fluzz_physics.h"
#include "fluzz/mouse_control_behavior/mouse_behaviors.h"
#include "fluzz/state/idle_states.h"
#include "service/audio_service.h"
#include "skeleton/skeleton_error.h"
#include "utils/log.h"

namespace fluzz {

namespace {
std::unique_ptr<CompletionCondition> stayTime(const Fluzz& fluzz) {
  const auto d = static_cast<double>(fluzz.gameParameter().stayActionDuration);
  // Equal minimum and maximum leave no random part: the stay lasts the configured value.
  return std::make_unique<TimedCompletionCondition>(d, d);
}
std::unique_ptr<CompletionCondition> timed(double seconds) {
  return std::make_unique<TimedCompletionCondition>(seconds, seconds);
}
MouseBehaviors onPointerDown(CustomPointerDownBehavior::Callback callback) {
  MouseBehaviors list;
  list.push_back(std::make_unique<CustomPointerDownBehavior>(std::move(callback)));
  return list;
}
}  // namespace

HungryState::HungryState(Fluzz& fluzz)
    : FluzzState(stayTime(fluzz), onPointerDown([](Fluzz& pet, b2Vec2) {
                   // Runs on the press itself, without waiting for the release. The next state has
                   // no behaviours, so further clicks while the food appears do nothing.
                   pet.reportAchievement(GameAchievementType::feed);
                   pet.setCurrentState(std::make_shared<FoodAppearState>());
                 })) {}

void HungryState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  // Counted on entry and not in the constructor, because IdleState also builds HungryState
  // candidates that are never entered.
  fluzz.actionCount().incrementActionCount();
  // The three parts are set one by one and not through an action key, so a change to the pet's
  // action sets does not reach this state.
  fluzz.animation().setAnimation(QStringLiteral("basic"), true, FluzzPartType::face, true);
  fluzz.animation().setAnimation(QStringLiteral("idle_basic"), true, FluzzPartType::body, true);
  fluzz.animation().setAnimation(QStringLiteral("talk_hungry"), true, FluzzPartType::charTalk, true);
  fluzz.physics().changeToNormalMassData();
}

// The stay lasts as long as the food part's animation, whatever the other parts play.
FoodAppearState::FoodAppearState()
    : FluzzState(std::make_unique<AnimationCompleteCondition>(FluzzPartType::food), noBehaviors()) {}

void FoodAppearState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("foodAppear"));
}

std::vector<StateTransition> FoodAppearState::nextStates(Fluzz&) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<ChewState>(), 1});
  return next;
}

ChewState::ChewState() : FluzzState(timed(1.5), noBehaviors()) {}

void ChewState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  fluzz.playSound(fluzz.audioService().playChew());
  setAnimationsByActionName(fluzz, QStringLiteral("chew"));
}

std::vector<StateTransition> ChewState::nextStates(Fluzz&) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<EnjoyState>(), 1});
  return next;
}

EnjoyState::EnjoyState() : FluzzState(timed(1.5), noBehaviors()) {}

void EnjoyState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("enjoy"));
}

std::vector<StateTransition> EnjoyState::nextStates(Fluzz& fluzz) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<IdleFullState>(fluzz), 1});
  return next;
}

PooingState::PooingState()
    : FluzzState(std::make_unique<AnimationCompleteCondition>(FluzzPartType::poo), noBehaviors()) {}

void PooingState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  // Raised before the early return below, since onExit lowers the count in every case; the two
  // must stay paired.
  fluzz.actionCount().incrementActionCount();
  FluzzPartComponent* poo = fluzz.getPartComponentByType(FluzzPartType::poo);
  if (!poo || !poo->drawable()) return;
  try {
    poo->drawable()->skeleton().setSkinByName("poo_01");
  } catch (const skeleton::SkeletonError&) {
    // Droppings without that skin keep their own; the animation still runs.
    logConsole(QStringLiteral("poo_01 skin missing in ") + poo->part().name);
  }
  setAnimationsByActionName(fluzz, QStringLiteral("pooing"));
  fluzz.physics().changeToNormalMassData();
}

void PooingState::onExit(Fluzz& fluzz) {
  // The count covers only this stay. With a limit of 1, leaving takes it from 1 to 0, and needs
  // can be offered again while this pet waits for cleanup.
  fluzz.actionCount().decrementActionCount();
  FluzzState::onExit(fluzz);
}

std::vector<StateTransition> PooingState::nextStates(Fluzz& fluzz) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<WaitingCleanupState>(fluzz), 1});
  return next;
}

WaitingCleanupState::WaitingCleanupState(Fluzz& fluzz)
    : FluzzState(stayTime(fluzz), onPointerDown([](Fluzz& pet, b2Vec2) {
                   // Click sound and achievement belong to the press, so a wait that ends by time
                   // gives neither.
                   pet.playSound(pet.audioService().playClickRemovePoo());
                   pet.reportAchievement(GameAchievementType::cleanPoo);
                   pet.setCurrentState(std::make_shared<PooRemovingState>());
                 })) {}

void WaitingCleanupState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("waitCleanPoo"));
  fluzz.animation().setAnimation(QStringLiteral("talk_broom"), true, FluzzPartType::charTalk, true);
  fluzz.physics().changeToNormalMassData();
}

// No part is named, unlike in FoodAppearState and PooingState, so the condition's default applies.
PooRemovingState::PooRemovingState()
    : FluzzState(std::make_unique<AnimationCompleteCondition>(), noBehaviors()) {}

void PooRemovingState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  fluzz.playSound(fluzz.audioService().playPooRemoving());
  setAnimationsByActionName(fluzz, QStringLiteral("pooRemoving"));
}

std::vector<StateTransition> PooRemovingState::nextStates(Fluzz&) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<PooRemoveAfter>(), 1});
  return next;
}

// The fixed 1.5 s ends this state, not the length of its animation.
PooRemoveAfter::PooRemoveAfter() : FluzzState(timed(1.5), noBehaviors()) {}

void PooRemoveAfter::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  fluzz.playSound(fluzz.audioService().playPooRemoveAfter());
  setAnimationsByActionName(fluzz, QStringLiteral("pooRemoveAfter"));
}

}  // namespace fluzz
