#pragma once

#include <optional>

#include "fluzz/fluzz_state.h"
#include "fluzz/state/pointer_states.h"

namespace fluzz {

// The upper pet, just landed on another.
class StackA1State : public FluzzState {
 public:
  StackA1State();
  StateKind kind() const override { return StateKind::stackA1; }
  void onEnter(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

// The upper pet lying on the lower one (32 s), getting up when the pair comes apart.
class StackA2State : public FluzzState {
 public:
  StackA2State();
  StateKind kind() const override { return StateKind::stackA2; }
  void onEnter(Fluzz& fluzz) override;
  void execute(Fluzz& fluzz) override;
  void onExit(Fluzz& fluzz) override;
};

// The lower pet, just landed on.
class StackB1State : public FluzzState {
 public:
  StackB1State();
  StateKind kind() const override { return StateKind::stackB1; }
  void onEnter(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

// The lower pet lying under the upper one for `duration` seconds (30 when not given).
class StackB2State : public FluzzState {
 public:
  explicit StackB2State(std::optional<double> duration = std::nullopt);
  StateKind kind() const override { return StateKind::stackB2; }
  void onEnter(Fluzz& fluzz) override;
};

// The lower pet dragged with its load, heavy, for the time its lying state had left.
class StackBStateFromDragState : public FluzzState {
 public:
  explicit StackBStateFromDragState(double duration);
  StateKind kind() const override { return StateKind::stackBFromDrag; }
  void onEnter(Fluzz& fluzz) override;
  void pointerUp(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

// The lower pet's reaction to a click; then it lies under again for the time it had left.
class StackBStateFromHitState : public HitState {
 public:
  explicit StackBStateFromHitState(double duration);
  StateKind kind() const override { return StateKind::stackBFromHit; }
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
  double duration() const { return _duration; }

 private:
  double _duration;
};

}  // namespace fluzz
