#pragma once

#include <memory>
#include <optional>

#include "fluzz/completion_condition/movement_completion_condition.h"
#include "fluzz/fluzz_state.h"
#include "my_game/units.h"

namespace fluzz {

class AudioPlayer;

// Walking, running, going wild and being airborne: light, measuring the distance covered.
class MoveState : public FluzzState {
 public:
  using FluzzState::FluzzState;
  void onEnter(Fluzz& fluzz) override;
  // Reports the distance (flown when thrown, else walked) and mixes out the animations; the mass
  // is left as it is.
  void onExit(Fluzz& fluzz) override;

 protected:
  std::optional<PixelToMeterUtil> _toMeterUtil;
};

class WalkState : public MoveState {
 public:
  explicit WalkState(Fluzz& fluzz);
  StateKind kind() const override { return StateKind::walk; }
  void onEnter(Fluzz& fluzz) override;
};

class RunState : public MoveState {
 public:
  explicit RunState(Fluzz& fluzz);
  StateKind kind() const override { return StateKind::run; }
  void onEnter(Fluzz& fluzz) override;
};

class WildState : public MoveState {
 public:
  explicit WildState(Fluzz& fluzz);
  StateKind kind() const override { return StateKind::wild; }
  void onEnter(Fluzz& fluzz) override;
  void onExit(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

// Falling under gravity (five times the pet's own), for 1 to 1.5 s unless told otherwise.
class AirState : public MoveState {
 public:
  explicit AirState(std::unique_ptr<CompletionCondition> condition = nullptr);
  StateKind kind() const override { return StateKind::air; }
  void onEnter(Fluzz& fluzz) override;
  void onExit(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

// The landing animation; the body stays where the airborne state stopped it.
class FallState : public FluzzState {
 public:
  FallState();
  StateKind kind() const override { return StateKind::fall; }
  void onEnter(Fluzz& fluzz) override;
  void onExit(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

// Rolling upwards after a fast upward throw, with a looping sound, until it stops rising.
class RollState : public FluzzState {
 public:
  RollState();
  // A roll that ends without an exit (its pet taken out of a world that goes away) stops its
  // sound too: the player belongs to the audio service and would otherwise loop on.
  ~RollState() override;
  StateKind kind() const override { return StateKind::roll; }
  void onEnter(Fluzz& fluzz) override;
  void execute(Fluzz& fluzz) override;
  void onExit(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
  AudioPlayer* player() const { return _player; }

 private:
  AudioPlayer* _player = nullptr;
  bool _left = false;
};

}  // namespace fluzz
