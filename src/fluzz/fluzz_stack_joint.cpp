/*
 * Ties two stacked pets together with a pair of Box2D joints and takes them apart again. Both
 * operations are posted as frame callbacks that hold this object weakly, and they look the pets up
 * again when they run. The two joint pointers are non-null only while the joints may still be
 * touched.
 */
#include "fluzz/fluzz_stack_joint.h"

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_physics.h"
#include "utils/frame_scheduler.h"

namespace fluzz {

FluzzStackJoint::~FluzzStackJoint() {
  // A joint still in the world must not keep pointing here.
  for (b2Joint* j : {_weldJoint, _revoluteJoint})
    if (j) j->GetUserData().pointer = 0;
}

void FluzzStackJoint::createJoints() {
  FrameScheduler::instance().addPostFrameCallback([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    auto upper = self->_upper.lock();
    auto lower = self->_lower.lock();
    // Either pet may have lost its body between the collision and the end of the frame; then no
    // joint is made.
    if (!upper || !lower || !upper->body() || !lower->body()) return;
    b2Body* a = upper->body();
    b2Body* b = lower->body();
    b2World& world = *a->GetWorld();

    b2WeldJointDef weld;
    weld.bodyA = a;
    weld.bodyB = b;
    weld.localAnchorA.SetZero();
    weld.localAnchorB.SetZero();
    weld.referenceAngle = a->GetAngle() - b->GetAngle();
    weld.stiffness = 0;  // rigid
    weld.damping = 0;
    weld.collideConnected = false;
    // The cast to JointOwner comes first because the integer carries exactly that pointer type;
    // reading it back as another type would be wrong.
    weld.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<JointOwner*>(self.get()));
    self->_weldJoint = world.CreateJoint(&weld);

    b2RevoluteJointDef revolute;
    revolute.bodyA = a;
    revolute.bodyB = b;
    // Both anchors describe the same world point, the origin, in each body's own coordinates. An
    // unrotated body at (3, 4) gets the anchor (-3, -4).
    revolute.localAnchorA = a->GetLocalPoint(b2Vec2_zero);
    revolute.localAnchorB = b->GetLocalPoint(b2Vec2_zero);
    revolute.referenceAngle = b->GetAngle() - a->GetAngle();
    revolute.enableLimit = false;
    revolute.enableMotor = false;
    revolute.collideConnected = false;
    revolute.userData.pointer = weld.userData.pointer;
    self->_revoluteJoint = world.CreateJoint(&revolute);
  });
}

void FluzzStackJoint::destroyJoint() {
  FrameScheduler::instance().addPostFrameCallback([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    auto upper = self->_upper.lock();
    auto lower = self->_lower.lock();
    for (b2Joint** j : {&self->_weldJoint, &self->_revoluteJoint}) {
      if (*j) {
        (*j)->GetBodyA()->GetWorld()->DestroyJoint(*j);
        *j = nullptr;
      }
    }
    if (upper && upper->body()) FluzzPhysics::stopBody(*upper->body());
    if (lower && lower->body()) FluzzPhysics::stopBody(*lower->body());
    // A pet is unlinked only if it still refers to this pair, so a link to a newer joint survives.
    if (upper && upper->jointBelow.get() == self.get()) upper->jointBelow.reset();
    if (lower && lower->jointAbove.get() == self.get()) lower->jointAbove.reset();
  });
}

// Makes destroyJoint() skip this joint and keeps the destructor from writing to it, as either
// would use a dangling pointer once the joint is destroyed.
void FluzzStackJoint::forgetJoint(b2Joint* joint) {
  if (joint == _weldJoint) _weldJoint = nullptr;
  if (joint == _revoluteJoint) _revoluteJoint = nullptr;
}

}  // namespace fluzz
