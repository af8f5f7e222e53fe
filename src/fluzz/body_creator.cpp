/*
 * Builds a pet's Box2D body in two steps: the world first makes a body from a definition, then one
 * hexagonal fixture, with corners computed by the ellipse helper, is attached to it.
 */
#include "fluzz/body_creator.h"

#include <cmath>

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_physics.h"

namespace fluzz {

std::array<b2Vec2, 6> ShapeUtils::createEllipseVertices(double a, double b) {
  std::array<b2Vec2, 6> v{};
  for (int k = 0; k < 6; ++k) {
    const double theta = k * 2.0 * M_PI / 6.0;
    // With a = 4, b = 2 and k = 1 the angle is 60° and the point is (1, 0.87), so the hexagon is
    // only about 0.87 × b high.
    v[k] = {static_cast<float>(a / 2 * std::cos(theta)), static_cast<float>(b / 2 * std::sin(theta))};
  }
  return v;
}

b2Body* BodyCreator::createBody(double shapeHeight, b2Vec2 position, double width, b2World& world,
                                Fluzz* owner) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = position;
  def.angle = 0;
  def.fixedRotation = true;
  def.bullet = true;
  def.linearDamping = 0.2f;
  def.gravityScale = FluzzPhysics::gravityScaleFor(0, world);
  // Stored as a BodyComponent pointer, so code reading the user data must cast back to that type
  // first.
  def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<BodyComponent*>(owner));
  b2Body* body = world.CreateBody(&def);

  const auto vertices = ShapeUtils::createEllipseVertices(width, shapeHeight);
  b2PolygonShape shape;
  shape.Set(vertices.data(), static_cast<int32>(vertices.size()));
  b2FixtureDef fixture;
  fixture.shape = &shape;
  fixture.friction = 0;
  fixture.restitution = 0.2f;
  fixture.density = 10;
  body->CreateFixture(&fixture);
  return body;
}

}  // namespace fluzz
