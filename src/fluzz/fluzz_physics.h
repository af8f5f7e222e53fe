#pragma once

// Mass and gravity of a pet's body. A pet ignores the world's gravity: its own gravity is
// (0, 10) world units/s², scaled component-wise by (s, s) with s = 0 (floating) or 5 (falling).
// Both that and the world gravity (0, 98.1) point straight down, so the body's own gravity is
// Box2D's scalar gravity scale s × 10 / 98.1 under the world gravity — same integration, same
// damping, no extra force.
//
// Mass levels: `normal` is the mass of the shape; `low` and `high` multiply the current mass by
// 0.0001 and 10000 (so they compound). A change asked for while the world steps (from a contact
// callback) is made on the next turn of the event loop.

#include <box2d/box2d.h>
#include <memory>

namespace fluzz {

class Fluzz;

enum class MassDataLevel { low, normal, high };

class FluzzPhysics {
 public:
  static constexpr float kBodyGravity = 10.0f;  // world units/s², straight down
  static constexpr float kFallingScale = 5.0f;

  explicit FluzzPhysics(std::weak_ptr<Fluzz> fluzz) : _fluzz(std::move(fluzz)) {}

  void changeToLowMassData();
  void changeToHighMassData();
  // Shape mass, then no gravity, no velocity, no force.
  void changeToNormalMassData();
  void increaseGravity();
  void resetGravity();

  // Box2D gravity scale giving the body gravity (0, 10) × (s, s) in `world`.
  static float gravityScaleFor(float s, const b2World& world);
  // Zero velocity and accumulated force (Box2D clears forces when a body is put to sleep).
  static void stopBody(b2Body& body);

 private:
  void changeMassData(MassDataLevel level, bool thenStop);
  static void applyMassLevel(b2Body& body, MassDataLevel level);

  std::weak_ptr<Fluzz> _fluzz;
};

}  // namespace fluzz
