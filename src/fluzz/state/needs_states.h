#pragma once

#include "fluzz/fluzz_state.h"

namespace fluzz {

// Waits to be fed; a click on the pet or its bubble brings the food.
class HungryState : public FluzzState {
 public:
  explicit HungryState(Fluzz& fluzz);
  StateKind kind() const override { return StateKind::hungry; }
  void onEnter(Fluzz& fluzz) override;
};

class FoodAppearState : public FluzzState {
 public:
  FoodAppearState();
  StateKind kind() const override { return StateKind::foodAppear; }
  void onEnter(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

class ChewState : public FluzzState {
 public:
  ChewState();
  StateKind kind() const override { return StateKind::chew; }
  void onEnter(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

class EnjoyState : public FluzzState {
 public:
  EnjoyState();
  StateKind kind() const override { return StateKind::enjoy; }
  void onEnter(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

// Leaves droppings (skin "poo_01" of the droppings part) until that animation ends.
class PooingState : public FluzzState {
 public:
  PooingState();
  StateKind kind() const override { return StateKind::pooing; }
  void onEnter(Fluzz& fluzz) override;
  void onExit(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

// Waits for the droppings to be cleaned; a click on the pet or its bubble cleans them.
class WaitingCleanupState : public FluzzState {
 public:
  explicit WaitingCleanupState(Fluzz& fluzz);
  StateKind kind() const override { return StateKind::waitingCleanup; }
  void onEnter(Fluzz& fluzz) override;
};

class PooRemovingState : public FluzzState {
 public:
  PooRemovingState();
  StateKind kind() const override { return StateKind::pooRemoving; }
  void onEnter(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

class PooRemoveAfter : public FluzzState {
 public:
  PooRemoveAfter();
  StateKind kind() const override { return StateKind::pooRemoveAfter; }
  void onEnter(Fluzz& fluzz) override;
};

}  // namespace fluzz
