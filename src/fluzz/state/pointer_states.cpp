/*
 * Puts a pet into its dragged, clicked or bumped state. Each constructor fixes what completes the
 * state and which mouse behaviours apply, and each onEnter runs the base entry before starting its
 * own animation. The isThrown flag links them: leaving a drag raises it, and entering the dizzy
 * state clears it together with isDragging.
 */
#include "fluzz/state/pointer_states.h"

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_animation.h"
#include "fluzz/fluzz_physics.h"
#include "fluzz/fluzz_stack_joint.h"
#include "fluzz/mouse_control_behavior/mouse_behaviors.h"
#include "fluzz/state/idle_states.h"
#include "fluzz/state/stack_states.h"
#include "service/audio_service.h"

namespace fluzz {

DragState::DragState() : FluzzState(std::make_unique<NothingCompletionCondition>(), throwBehaviors()) {}

void DragState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  fluzz.playSound(fluzz.audioService().playDrag());
  setAnimationsByActionName(fluzz, QStringLiteral("catchUp"));
  fluzz.reportAchievement(GameAchievementType::drag);
  fluzz.physics().changeToNormalMassData();
}

void DragState::onExit(Fluzz& fluzz) {
  // Raised on every exit from a drag, so the state that follows already sees it; it stays up until
  // other code lowers it.
  fluzz.isThrown = true;
  fluzz.animation().clearTrackAnimation();
}

HitState::HitState()
    : FluzzState(std::make_unique<AnimationCompleteCondition>(FluzzPartType::face), noBehaviors()) {}

void HitState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("hit"));
}

DizzyState::DizzyState()
    : FluzzState(std::make_unique<AnimationCompleteCondition>(FluzzPartType::body), defaultMouseBehaviors()) {
}

void DizzyState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  fluzz.isDragging = false;
  fluzz.isThrown = false;
  fluzz.playSound(fluzz.audioService().playDizzy());
  fluzz.physics().changeToNormalMassData();
  // Let go of the stack neighbours.
  if (fluzz.jointAbove) {
    // The neighbours get their new states while the joints still exist, because upper() and
    // lower() are reached through them.
    if (auto upper = fluzz.jointAbove->upper()) {
      if (upper->jointAbove) {
        auto state = upper->currentState();
        // An upper pet that carries another becomes a lower pet for the time it had left: 20 s
        // left gives a StackB2State of 20 s. An untimed state has no such time and is left as it
        // is.
        if (state && dynamic_cast<TimedCompletionCondition*>(&state->completionCondition()))
          upper->setCurrentState(std::make_shared<StackB2State>(state->remainingDuration()));
      } else {
        upper->setCurrentState(std::make_shared<IdleState>(*upper));
      }
    }
  }
  if (fluzz.jointBelow) {
    // A lower pet that itself rests on another keeps its state.
    if (auto lower = fluzz.jointBelow->lower(); lower && !lower->jointBelow)
      lower->setCurrentState(std::make_shared<IdleState>(*lower));
  }
  if (fluzz.jointAbove) fluzz.jointAbove->destroyJoint();
  if (fluzz.jointBelow) fluzz.jointBelow->destroyJoint();
  // The returned action tells which dizzy variant was started, and so which achievement is due; it
  // can be empty.
  if (auto action = setAnimationsByActionName(fluzz, QStringLiteral("dizzy"))) {
    if (action->actionName == QLatin1String("dizzy_soul"))
      fluzz.reportAchievement(GameAchievementType::ghost);
    if (action->actionName == QLatin1String("dizzy_dizzy"))
      fluzz.reportAchievement(GameAchievementType::dizzy);
  }
  if (fluzz.info().id == QLatin1String("fluzz_001")) fluzz.animation().showHatAnimation();
}

}  // namespace fluzz
