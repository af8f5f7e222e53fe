#pragma once

// A pet's behaviour state: what it does while current, when it is over (its completion
// condition), which pointer behaviours are active, and the weighted candidates for what comes
// next. A state object is used for one stay only; every transition builds a new one.

#include <box2d/box2d.h>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "fluzz/completion_condition/completion_condition.h"
#include "fluzz/mouse_control_behavior/mouse_behavior.h"
#include "model/fluzz_action.h"

namespace fluzz {

class Fluzz;
class FluzzState;

// Identifies the concrete state class ("is exactly X" checks).
enum class StateKind {
  idle,
  idleFull,
  fakeIdle,
  pet,
  hungry,
  foodAppear,
  chew,
  enjoy,
  pooing,
  waitingCleanup,
  pooRemoving,
  pooRemoveAfter,
  walk,
  run,
  wild,
  air,
  fall,
  roll,
  drag,
  hit,
  dizzy,
  summonAppear,
  fakeSummonAppear,
  merge,
  fakeMerge,
  recycle,
  stackA1,
  stackA2,
  stackB1,
  stackB2,
  stackBFromDrag,
  stackBFromHit,
};

const char* stateKindName(StateKind kind);

struct StateTransition {
  std::shared_ptr<FluzzState> state;
  qint64 weight = 0;
};

class FluzzState : public std::enable_shared_from_this<FluzzState> {
 public:
  FluzzState(std::unique_ptr<CompletionCondition> completionCondition, MouseBehaviors mouseBehaviors);
  virtual ~FluzzState();
  FluzzState(const FluzzState&) = delete;
  FluzzState& operator=(const FluzzState&) = delete;

  virtual StateKind kind() const = 0;

  // Base entry: hides the hat of "fluzz_001", then shows the hand animation.
  virtual void onEnter(Fluzz& fluzz);
  // Base exit: mixes out the state's animations, then returns to normal mass.
  virtual void onExit(Fluzz& fluzz);
  // Per frame, before the completion check.
  virtual void execute(Fluzz& fluzz) { (void)fluzz; }
  // Fresh candidate states on every call; base: one IdleState of weight 1.
  virtual std::vector<StateTransition> nextStates(Fluzz& fluzz);

  // A weighted random choice among nextStates. Throws std::invalid_argument when there are no
  // candidates. When every weight is 0 (the catalog can make the idle list so) the pet idles.
  std::shared_ptr<FluzzState> chooseNextState(Fluzz& fluzz);
  bool isComplete(Fluzz& fluzz) { return _completionCondition->isComplete(fluzz); }
  double remainingDuration() const { return _completionCondition->remainingDuration(); }
  // Plays the action set chosen for `actionKey` and returns it.
  std::optional<FluzzAction> setAnimationsByActionName(Fluzz& fluzz, const QString& actionKey);

  // Pointer entry points, in world units; each passes the event to every behaviour in order.
  virtual void pointerDown(Fluzz& fluzz, b2Vec2 point);
  virtual void pointerMove(Fluzz& fluzz, b2Vec2 point);
  virtual void pointerUp(Fluzz& fluzz);
  virtual void hover(Fluzz& fluzz);

  CompletionCondition& completionCondition() { return *_completionCondition; }
  const MouseBehaviors& mouseBehaviors() const { return _mouseBehaviors; }

 protected:
  std::unique_ptr<CompletionCondition> _completionCondition;
  MouseBehaviors _mouseBehaviors;
};

}  // namespace fluzz
