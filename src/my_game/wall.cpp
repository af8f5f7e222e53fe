/*
 * Creates the wall's one static body when it is mounted and hands it over through setBody.
 */
#include "my_game/wall.h"

#include "my_game/units.h"

namespace fluzz {

void Wall::onMount() {
  Game* g = game();
  // Without a game there is no world to build in, and an existing body is kept.
  if (!g || body()) return;
  b2BodyDef def;
  def.type = b2_staticBody;
  def.position.SetZero();
  def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<BodyComponent*>(this));
  b2Body* b = g->world().CreateBody(&def);
  b2PolygonShape box;
  box.SetAsBox(static_cast<float>(_rect.width()), static_cast<float>(_rect.height()),
               OffsetEx::toGamePoint(_rect.center()), 0);
  b2FixtureDef fixture;
  fixture.shape = &box;
  fixture.friction = 0.3f;
  fixture.restitution = 0.2f;
  fixture.density = 0;
  b->CreateFixture(&fixture);
  setBody(b);
}

}  // namespace fluzz
