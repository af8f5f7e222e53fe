#include "my_game/my_contact_listener.h"

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_collision_handler.h"

namespace fluzz {

namespace {

// Every body of the game carries its owning component as user data (0 for none).
Fluzz* petOf(b2Fixture* fixture) {
  auto* owner = reinterpret_cast<BodyComponent*>(fixture->GetBody()->GetUserData().pointer);
  return owner ? dynamic_cast<Fluzz*>(owner) : nullptr;
}

}  // namespace

MyContactListener& MyContactListener::instance() {
  static MyContactListener listener;
  return listener;
}

void MyContactListener::BeginContact(b2Contact* contact) {
  Fluzz* first = petOf(contact->GetFixtureA());
  Fluzz* second = petOf(contact->GetFixtureB());
  if (!first || !second || first == second) return;
  CollisionHandler::onCollision(*first, *second);
}

}  // namespace fluzz
