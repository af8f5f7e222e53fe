/*
 * Brings pets onto the screen, merges them and takes them off it. All these states ignore the
 * mouse through noBehaviors() and last as long as an animation, which for appearing and recycling
 * is that of the efxAppear part. Recycling has two stages: an event inside the effect removes the
 * figure, and the state's exit then tells the owner through the callback.
 */
#include "fluzz/state/summon_states.h"

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_animation.h"
#include "fluzz/fluzz_part_component.h"
#include "fluzz/fluzz_stack_joint.h"
#include "fluzz/mouse_control_behavior/mouse_behaviors.h"
#include "fluzz/state/idle_states.h"
#include "service/audio_service.h"

namespace fluzz {

SummonAppearState::SummonAppearState()
    : FluzzState(std::make_unique<AnimationCompleteCondition>(FluzzPartType::efxAppear), noBehaviors()) {}

void SummonAppearState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  fluzz.playSound(fluzz.audioService().playSummonAppear());
  // A restored pet was already summoned in an earlier run, so it earns no achievement for
  // appearing.
  if (!fluzz.info().isRestore) {
    fluzz.reportAchievement(GameAchievementType::callFluzz);
    if (fluzz.info().id == QLatin1String("fluzz_034")) fluzz.reportAchievement(GameAchievementType::fluzz034);
  }
  setAnimationsByActionName(fluzz, QStringLiteral("summonAppear"));
}

std::vector<StateTransition> FakeSummonAppearState::nextStates(Fluzz& fluzz) {
  std::vector<StateTransition> next;
  // The only candidate, so the pet goes on to the fake idle state.
  next.push_back({std::make_shared<FakeIdleState>(fluzz), 1});
  return next;
}

MergeState::MergeState() : FluzzState(std::make_unique<AnimationCompleteCondition>(), noBehaviors()) {}

void MergeState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  fluzz.playSound(fluzz.audioService().playMerge());
  // Both joints are dropped before the merge animation starts, so no neighbour stays tied to this
  // pet.
  if (fluzz.jointAbove) fluzz.jointAbove->destroyJoint();
  if (fluzz.jointBelow) fluzz.jointBelow->destroyJoint();
  setAnimationsByActionName(fluzz, QStringLiteral("merge"));
}

RecycleState::RecycleState(std::function<void()> onRemoved)
    : FluzzState(std::make_unique<AnimationCompleteCondition>(FluzzPartType::efxAppear), noBehaviors()),
      _onRemoved(std::move(onRemoved)) {}

void RecycleState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  fluzz.playSound(fluzz.audioService().playRecycle());
  fluzz.reportAchievement(GameAchievementType::recycle);
  // A nonzero _listener means the listener is already registered, so entering again does not add a
  // second one.
  if (FluzzPartComponent* effect = fluzz.getPartComponentByType(FluzzPartType::efxAppear);
      effect && effect->drawable() && _listener == 0) {
    // The listener is held by a drawable that belongs to the pet. A strong pointer in it would
    // keep the pet alive through its own part.
    std::weak_ptr<Fluzz> weakPet = fluzz.weakFromThis();
    _listener = effect->drawable()->animationState().addListener(
        [weakPet](skeleton::EventType type, skeleton::TrackEntry&, const skeleton::Event* event) {
          // Other track events, and events without data, pass through here too and are ignored.
          if (type != skeleton::EventType::Event || !event || !event->data || event->data->name != "fluzo")
            return;
          auto pet = weakPet.lock();
          if (!pet) return;
          // The figure vanishes; the effect goes on.
          for (FluzzPartComponent* part : pet->partComponents())
            if (part->part().type != FluzzPartType::efxAppear) pet->remove(part);
        });
  }
  // Entering again must not restart the effect, so the tracks are cleared and the animation is set
  // on the first entry only.
  if (!_started) {
    _started = true;
    if (auto* body = fluzz.bodySkeletonDrawable()) body->animationState().clearTracks();
    setAnimationsByActionName(fluzz, QStringLiteral("recycle"));
  }
}

void RecycleState::onExit(Fluzz& fluzz) {
  // Called at each exit, not once per state, so the callback must tolerate repeated calls. It may
  // also be empty.
  if (_onRemoved) _onRemoved();
  FluzzState::onExit(fluzz);
}

}  // namespace fluzz
