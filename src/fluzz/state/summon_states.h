#pragma once

#include <functional>

#include "fluzz/fluzz_state.h"

namespace fluzz {

// The first state of every pet: the appearing effect.
class SummonAppearState : public FluzzState {
 public:
  SummonAppearState();
  StateKind kind() const override { return StateKind::summonAppear; }
  void onEnter(Fluzz& fluzz) override;
};

class FakeSummonAppearState : public SummonAppearState {
 public:
  StateKind kind() const override { return StateKind::fakeSummonAppear; }
  std::vector<StateTransition> nextStates(Fluzz& fluzz) override;
};

class MergeState : public FluzzState {
 public:
  MergeState();
  StateKind kind() const override { return StateKind::merge; }
  void onEnter(Fluzz& fluzz) override;
};

// A merge involving the tutorial's demonstration pet.
class FakeMergeState : public MergeState {
 public:
  StateKind kind() const override { return StateKind::fakeMerge; }
};

// Leaving the screen: the figure vanishes at the effect's "fluzo" event; when the effect has
// played, the exit calls the removal callback. No candidates, so the exit runs again on every
// later frame while the pet is still updated.
class RecycleState : public FluzzState {
 public:
  explicit RecycleState(std::function<void()> onRemoved);
  StateKind kind() const override { return StateKind::recycle; }
  void onEnter(Fluzz& fluzz) override;
  void onExit(Fluzz& fluzz) override;
  std::vector<StateTransition> nextStates(Fluzz&) override { return {}; }
  bool started() const { return _started; }

 private:
  std::function<void()> _onRemoved;
  bool _started = false;
  int _listener = 0;
};

}  // namespace fluzz
