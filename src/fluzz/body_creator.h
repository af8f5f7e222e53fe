#pragma once

#include <box2d/box2d.h>
#include <array>

namespace fluzz {

class Fluzz;

struct ShapeUtils {
  // Six points on the ellipse with semi-axes a / 2 and b / 2 at angles k × 60°, relative to
  // the centre: a hexagon with vertices at the left and right ends.
  static std::array<b2Vec2, 6> createEllipseVertices(double a, double b);
};

struct BodyCreator {
  // The pet's body: dynamic, never turning, bullet, damping 0.2, weightless (its own gravity
  // (0, 10) with scale 0 — see FluzzPhysics), one hexagon of width × shapeHeight with friction 0,
  // restitution 0.2 and density 10. `owner` becomes the body's user data.
  static b2Body* createBody(double shapeHeight, b2Vec2 position, double width, b2World& world, Fluzz* owner);
};

}  // namespace fluzz
