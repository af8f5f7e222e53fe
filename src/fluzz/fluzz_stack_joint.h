#pragma once

// Two pets stacked: the upper pet refers to it as its `jointBelow`, the lower pet as its
// `jointAbove`. The joints are made and destroyed at the end of the frame, never inside a
// physics step (the collision that starts a stack is reported from inside one).

#include <box2d/box2d.h>
#include <memory>

#include "my_game/game.h"

namespace fluzz {

class Fluzz;

class FluzzStackJoint : public JointOwner, public std::enable_shared_from_this<FluzzStackJoint> {
 public:
  FluzzStackJoint(std::weak_ptr<Fluzz> upper, std::weak_ptr<Fluzz> lower)
      : _upper(std::move(upper)), _lower(std::move(lower)) {}
  ~FluzzStackJoint() override;

  std::shared_ptr<Fluzz> upper() const { return _upper.lock(); }
  std::shared_ptr<Fluzz> lower() const { return _lower.lock(); }
  b2Joint* weldJoint() const { return _weldJoint; }
  b2Joint* revoluteJoint() const { return _revoluteJoint; }

  // After the current frame: a rigid weld between the two centres and a revolute joint at the
  // world origin; neither lets the two bodies collide with each other.
  void createJoints();
  // After the current frame: destroys both joints, stops both bodies and unlinks the pets.
  // Destroying a pair twice only stops the bodies again.
  void destroyJoint();

  void forgetJoint(b2Joint* joint) override;

 private:
  std::weak_ptr<Fluzz> _upper, _lower;
  b2Joint* _weldJoint = nullptr;
  b2Joint* _revoluteJoint = nullptr;
};

}  // namespace fluzz
