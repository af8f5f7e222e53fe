#pragma once

// The physics world's contact listener: a new touch between two pet bodies goes to the collision
// rules; touches with walls or anything else, the end of a touch and the solver callbacks are
// ignored. Stateless, so one shared instance serves every world.

#include <box2d/box2d.h>

namespace fluzz {

class MyContactListener : public b2ContactListener {
 public:
  static MyContactListener& instance();

  // Called by the world inside its step, once per contact when it starts touching.
  void BeginContact(b2Contact* contact) override;
};

}  // namespace fluzz
