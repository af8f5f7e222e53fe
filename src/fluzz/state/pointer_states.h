#pragma once

#include "fluzz/fluzz_state.h"

namespace fluzz {

// Held by the pointer: normal mass, no gravity, moved by the throw behaviour.
class DragState : public FluzzState {
 public:
  DragState();
  StateKind kind() const override { return StateKind::drag; }
  void onEnter(Fluzz& fluzz) override;
  // Marks the pet thrown and mixes out the animations; the mass is left as it is.
  void onExit(Fluzz& fluzz) override;
};

// The reaction to a click.
class HitState : public FluzzState {
 public:
  HitState();
  StateKind kind() const override { return StateKind::hit; }
  void onEnter(Fluzz& fluzz) override;
};

// Bumped by a dragged or stacked pet; lets go of its stack neighbours.
class DizzyState : public FluzzState {
 public:
  DizzyState();
  StateKind kind() const override { return StateKind::dizzy; }
  void onEnter(Fluzz& fluzz) override;
};

}  // namespace fluzz
