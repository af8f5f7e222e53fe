/*
 * Moves the pet along the window or through the air and brings it back to rest. Going wild and
 * rolling both lead to AirState, which leads to FallState and then to an idle state. isThrown
 * stays set along this path and decides which sounds play and which distance is reported, until
 * FallState clears it on exit. The lowered mass also outlives some exits, and AirState returns it
 * to normal.
 */
#include "fluzz/state/move_states.h"

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_animation.h"
#include "fluzz/fluzz_physics.h"
#include "fluzz/mouse_control_behavior/mouse_behaviors.h"
#include "fluzz/state/idle_states.h"
#include "service/audio/audio_player.h"
#include "service/audio_service.h"

namespace fluzz {

namespace {
std::unique_ptr<CompletionCondition> movement(qint64 radius, qint64 speed) {
  // Both parameters are divided by 20, so a radius of 100 becomes 5.
  return std::make_unique<MovementCompletionCondition>(static_cast<double>(radius) / 20.0,
                                                       static_cast<double>(speed) / 20.0);
}
}  // namespace

void MoveState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  // Without a body no start point is stored, and the exit then reports no distance.
  if (fluzz.body()) _toMeterUtil.emplace(fluzz.body()->GetPosition());
  fluzz.physics().changeToLowMassData();
}

void MoveState::onExit(Fluzz& fluzz) {
  if (_toMeterUtil && fluzz.body()) {
    const double meters = _toMeterUtil->getMeter(fluzz.body()->GetPosition());
    fluzz.reportAchievement(
        fluzz.isThrown ? GameAchievementType::flyDistance : GameAchievementType::walkDistance, meters);
  }
  fluzz.animation().clearTrackAnimation();
}

WalkState::WalkState(Fluzz& fluzz)
    : MoveState(movement(fluzz.gameParameter().walkRadius, fluzz.gameParameter().walkSpeed),
                pauseAndDragBehaviors()) {}

void WalkState::onEnter(Fluzz& fluzz) {
  MoveState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("walk"));
}

RunState::RunState(Fluzz& fluzz)
    : MoveState(movement(fluzz.gameParameter().runRadius, fluzz.gameParameter().runSpeed),
                pauseAndDragBehaviors()) {}

void RunState::onEnter(Fluzz& fluzz) {
  MoveState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("run"));
}

WildState::WildState(Fluzz& fluzz)
    : MoveState(movement(fluzz.gameParameter().wildRadius, fluzz.gameParameter().wildSpeed),
                pauseAndDragBehaviors()) {}

void WildState::onEnter(Fluzz& fluzz) {
  MoveState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("wild"));
}

void WildState::onExit(Fluzz& fluzz) {
  // The cast holds because the constructor always passes a condition from movement(). The jump is
  // applied on every exit, so also when a click or drag ends the state early.
  static_cast<MovementCompletionCondition&>(*_completionCondition).applyJumpForce(fluzz);
  MoveState::onExit(fluzz);
}

std::vector<StateTransition> WildState::nextStates(Fluzz&) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<AirState>(std::make_unique<TimedCompletionCondition>(0.5, 1.0)), 1});
  return next;
}

AirState::AirState(std::unique_ptr<CompletionCondition> condition)
    : MoveState(condition ? std::move(condition) : std::make_unique<TimedCompletionCondition>(1.0, 1.5),
                dragBehaviors()) {}

void AirState::onEnter(Fluzz& fluzz) {
  MoveState::onEnter(fluzz);
  setAnimationsByActionName(fluzz, QStringLiteral("air"));
  fluzz.reportAchievement(GameAchievementType::swoop);
  if (fluzz.isThrown) fluzz.playSound(fluzz.audioService().playAir());
  // A second time: the light factor applies twice on top of the movement state's.
  fluzz.physics().changeToLowMassData();
  fluzz.physics().increaseGravity();
}

void AirState::onExit(Fluzz& fluzz) {
  fluzz.physics().changeToNormalMassData();
  // Without isThrown the base exit would report a jump or drop as walkDistance, so in that case
  // only the animations are cleared.
  if (fluzz.isThrown) {
    MoveState::onExit(fluzz);
  } else {
    fluzz.animation().clearTrackAnimation();
  }
}

std::vector<StateTransition> AirState::nextStates(Fluzz&) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<FallState>(), 1});
  return next;
}

FallState::FallState() : FluzzState(std::make_unique<AnimationCompleteCondition>(), dragBehaviors()) {}

void FallState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  if (fluzz.isThrown) fluzz.playSound(fluzz.audioService().playFall());
  setAnimationsByActionName(fluzz, QStringLiteral("fall"));
}

void FallState::onExit(Fluzz& fluzz) {
  // Cleared this late because AirState's exit and this state's entry still read it.
  fluzz.isThrown = false;
  FluzzState::onExit(fluzz);
}

std::vector<StateTransition> FallState::nextStates(Fluzz& fluzz) {
  std::vector<StateTransition> next;
  if (fluzz.isFake()) {
    next.push_back({std::make_shared<FakeIdleState>(fluzz), 1});
  } else {
    next.push_back({std::make_shared<IdleState>(fluzz), 1});
  }
  return next;
}

RollState::RollState() : FluzzState(std::make_unique<NothingCompletionCondition>(), noBehaviors()) {}

RollState::~RollState() {
  if (_player) _player->stop();
}

void RollState::onEnter(Fluzz& fluzz) {
  FluzzState::onEnter(fluzz);
  // The sound may be ready only after the state or the pet is gone, so the callback holds weak
  // pointers and checks them. shared_from_this needs a state already owned by a shared_ptr, so
  // this cannot move into the constructor.
  std::weak_ptr<FluzzState> weakSelf = shared_from_this();
  std::weak_ptr<Fluzz> weakPet = fluzz.weakFromThis();
  fluzz.playSound(fluzz.audioService().playRoll(), [weakSelf, weakPet](AudioPlayer* player) {
    if (!player) return;
    auto self = std::static_pointer_cast<RollState>(weakSelf.lock());
    auto pet = weakPet.lock();
    // Left before the sound existed: the loop must not go on without its state.
    const bool stillRolling =
        self && !self->_left && pet && pet->currentState() && pet->currentState()->kind() == StateKind::roll;
    if (!stillRolling) {
      player->stop();
      return;
    }
    self->_player = player;
  });
  fluzz.reportAchievement(GameAchievementType::roll);
  setAnimationsByActionName(fluzz, QStringLiteral("roll"));
  fluzz.physics().changeToLowMassData();
  fluzz.physics().increaseGravity();
}

void RollState::execute(Fluzz& fluzz) {
  // y grows downwards: -3 is still rising, 0 is the top. The state machine reads the current state
  // again after execute(), so switching here is allowed.
  if (fluzz.body() && fluzz.body()->GetLinearVelocity().y >= 0)
    fluzz.setCurrentState(std::make_shared<AirState>());
}

// The base exit is not called, so the low mass carries over into AirState, which returns it to
// normal on its own exit.
void RollState::onExit(Fluzz&) {
  // Set even when no player has arrived yet, so that a late callback stops its player instead of
  // storing it.
  _left = true;
  if (_player) {
    _player->stop();
    // Forgotten after the stop, so that the destructor does not stop it a second time.
    _player = nullptr;
  }
}

std::vector<StateTransition> RollState::nextStates(Fluzz&) {
  std::vector<StateTransition> next;
  next.push_back({std::make_shared<AirState>(), 1});
  return next;
}

}  // namespace fluzz
