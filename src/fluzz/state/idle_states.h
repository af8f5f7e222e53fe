#pragma once

#include "fluzz/fluzz_state.h"

namespace fluzz {

// The hub of spontaneous behaviour: floats still for a while, then picks what to do next.
class IdleState : public FluzzState {
 public:
  explicit IdleState(Fluzz& fluzz);
  StateKind kind() const override { return StateKind::idle; }
  void onEnter(Fluzz& fluzz) override;
  // Idle, walk, run, wild; hungry and pooing only while the shared count is below its limit.
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

// Idle after a meal: the idle entry, then the "idle_full" action.
class IdleFullState : public IdleState {
 public:
  using IdleState::IdleState;
  StateKind kind() const override { return StateKind::idleFull; }
  void onEnter(Fluzz& fluzz) override;
};

// The demonstration pet's idle: only dragging; then it idles like any pet.
class FakeIdleState : public FluzzState {
 public:
  explicit FakeIdleState(Fluzz& fluzz);
  StateKind kind() const override { return StateKind::fakeIdle; }
  void onEnter(Fluzz& fluzz) override;
};

// Being petted (after two seconds of hovering).
class PetState : public FluzzState {
 public:
  PetState();
  StateKind kind() const override { return StateKind::pet; }
  void onEnter(Fluzz& fluzz) override;
};

}  // namespace fluzz
