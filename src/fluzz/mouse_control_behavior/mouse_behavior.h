#pragma once

// What the pointer does to a pet: each behaviour state owns a list of these for its one stay,
// and the pet's pointer overlay hands every pointer event to them in order. Points are in world
// units (window pixels / 10).

#include <box2d/box2d.h>
#include <functional>
#include <memory>
#include <vector>

namespace fluzz {

class Fluzz;

class MouseBehavior {
 public:
  virtual ~MouseBehavior() = default;
  virtual void onPointerDown(Fluzz& fluzz, b2Vec2 point) {
    (void)fluzz;
    (void)point;
  }
  virtual void onPointerMove(Fluzz& fluzz, b2Vec2 point) {
    (void)fluzz;
    (void)point;
  }
  virtual void onPointerUp(Fluzz& fluzz) { (void)fluzz; }
  virtual void onHover(Fluzz& fluzz) { (void)fluzz; }
};

using MouseBehaviors = std::vector<std::unique_ptr<MouseBehavior>>;

// Calls its callback on pointer down (the hungry and waiting-for-cleanup states' handlers).
class CustomPointerDownBehavior : public MouseBehavior {
 public:
  using Callback = std::function<void(Fluzz&, b2Vec2)>;
  explicit CustomPointerDownBehavior(Callback callback) : _callback(std::move(callback)) {}
  void onPointerDown(Fluzz& fluzz, b2Vec2 point) override {
    if (_callback) _callback(fluzz, point);
  }

 private:
  Callback _callback;
};

}  // namespace fluzz
