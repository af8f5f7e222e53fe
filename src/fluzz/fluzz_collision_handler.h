#pragma once

// What a new touch between two pets means: a thrown pet lands (falls), lies down on a resting pet
// (stack), merges with the pet it is dragged onto, or knocks a resting pet dizzy. Runs from the
// world's begin-contact callback, i.e. inside the physics step: state changes happen at once,
// while mass changes and joints wait for the end of the step on their own.

#include "notifier/collision_notify.h"

namespace fluzz {

class Fluzz;

class CollisionHandler {
 public:
  // The shared collision notifier, set by the home screen's view model when it starts; not
  // owned, and it must outlive every world that can still report contacts. While none is set
  // the rules still change the pets' states, only nobody is told.
  static inline CollisionNotify* collisionNotify = nullptr;

  // The rules in order: landing, stack, demonstration merge, merge, bump. `a` is the pet of the
  // contact's first fixture.
  static void onCollision(Fluzz& a, Fluzz& b);

  // Whether a draw is possible right now (a ticket and a pet not yet acquired); merging needs it.
  static bool canUseGacha();

 private:
  static void _landing(Fluzz& fluzz);
  // Performs the stacking itself when the condition holds.
  static bool _isStackConditionMet(Fluzz& a, Fluzz& b);
  static void _handleStack(Fluzz& upper, Fluzz& lower);
  static bool _isFakeMergeCollision(const Fluzz& a, const Fluzz& b);
  static bool _isMergeCollision(const Fluzz& a, const Fluzz& b);
  static void _isNormalCollision(Fluzz& a, Fluzz& b);
  static void _notify(bool isMerge);
};

}  // namespace fluzz
