#include "fluzz/fluzz_physics.h"

#include <QTimer>
#include <functional>
#include <utility>

#include "fluzz/fluzz.h"

namespace fluzz {

float FluzzPhysics::gravityScaleFor(float s, const b2World& world) {
  const float worldGravity = world.GetGravity().y;
  if (worldGravity == 0) return 0;
  return s * kBodyGravity / worldGravity;
}

void FluzzPhysics::stopBody(b2Body& body) {
  body.SetLinearVelocity(b2Vec2_zero);
  body.SetAngularVelocity(0);
  // Sleeping zeroes the accumulated force and torque; waking it again keeps it simulated.
  body.SetAwake(false);
  body.SetAwake(true);
}

void FluzzPhysics::applyMassLevel(b2Body& body, MassDataLevel level) {
  if (level == MassDataLevel::normal) {
    body.ResetMassData();
    return;
  }
  b2MassData md;
  body.GetMassData(&md);
  md.mass *= level == MassDataLevel::low ? 0.0001f : 10000.0f;
  body.SetMassData(&md);
}

void FluzzPhysics::changeMassData(MassDataLevel level, bool thenStop) {
  auto fluzz = _fluzz.lock();
  if (!fluzz || !fluzz->body()) return;
  auto apply = [weak = _fluzz, level, thenStop] {
    auto pet = weak.lock();
    if (!pet || !pet->body()) return;
    b2Body& body = *pet->body();
    applyMassLevel(body, level);
    if (thenStop) {
      body.SetGravityScale(gravityScaleFor(0, *body.GetWorld()));
      stopBody(body);
    }
  };
  if (fluzz->body()->GetWorld()->IsLocked()) {
    // Inside a physics step (a contact callback): after the step, on the next turn, or before
    // the world's next step when the frame runs another one first, so that the outcome does not
    // depend on how many steps a frame runs. Whichever comes first applies it.
    auto pending = std::make_shared<std::function<void()>>(std::move(apply));
    const auto once = [pending] {
      if (auto run = std::exchange(*pending, nullptr)) run();
    };
    QTimer::singleShot(0, once);
    if (Game* game = fluzz->game()) game->beforeNextStep(once);
  } else {
    apply();
  }
}

void FluzzPhysics::changeToLowMassData() {
  changeMassData(MassDataLevel::low, false);
}

void FluzzPhysics::changeToHighMassData() {
  changeMassData(MassDataLevel::high, false);
}

void FluzzPhysics::changeToNormalMassData() {
  changeMassData(MassDataLevel::normal, true);
}

void FluzzPhysics::increaseGravity() {
  auto fluzz = _fluzz.lock();
  if (!fluzz || !fluzz->body()) return;
  fluzz->body()->SetGravityScale(gravityScaleFor(kFallingScale, *fluzz->body()->GetWorld()));
  fluzz->body()->SetAwake(true);  // a resting body may be asleep and would not start falling
}

void FluzzPhysics::resetGravity() {
  auto fluzz = _fluzz.lock();
  if (!fluzz || !fluzz->body()) return;
  fluzz->body()->SetGravityScale(gravityScaleFor(0, *fluzz->body()->GetWorld()));
}

}  // namespace fluzz
