#pragma once

#include <memory>

namespace fluzz {

class Fluzz;
class FluzzState;

// Exactly one behaviour state is current. Every frame the state acts, then, when it is
// complete, the next state is chosen from its candidates (or, without candidates, the state's
// exit runs and it stays current).
class FluzzStateMachine {
 public:
  FluzzStateMachine(Fluzz& fluzz, std::shared_ptr<FluzzState> initialState);

  const std::shared_ptr<FluzzState>& currentState() const { return _currentState; }
  // Exit the current state, make `state` current, enter it.
  void changeState(std::shared_ptr<FluzzState> state);
  void executeBehavior();

 private:
  Fluzz& _fluzz;
  std::shared_ptr<FluzzState> _currentState;
};

}  // namespace fluzz
