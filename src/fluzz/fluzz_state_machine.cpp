#include "fluzz/fluzz_state_machine.h"

#include "fluzz/fluzz_state.h"

namespace fluzz {

FluzzStateMachine::FluzzStateMachine(Fluzz& fluzz, std::shared_ptr<FluzzState> initialState)
    : _fluzz(fluzz), _currentState(std::move(initialState)) {}

void FluzzStateMachine::changeState(std::shared_ptr<FluzzState> state) {
  if (!state) return;
  // The old state may be what asked for the change: keep it alive until its exit has run.
  auto old = _currentState;
  if (old) old->onExit(_fluzz);
  _currentState = state;
  state->onEnter(_fluzz);
}

void FluzzStateMachine::executeBehavior() {
  auto state = _currentState;
  if (!state) return;
  state->execute(_fluzz);
  // execute() may already have switched states; the check is on whatever is current now.
  state = _currentState;
  if (!state->isComplete(_fluzz)) return;
  auto candidates = state->nextStates(_fluzz);
  if (!candidates.empty()) {
    changeState(state->chooseNextState(_fluzz));
  } else {
    state->onExit(_fluzz);
  }
}

}  // namespace fluzz
