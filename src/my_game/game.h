#pragma once

// The root of the component tree: owns the physics world (in world units, 1 unit = 10 logical
// pixels), the camera zoom and the frame step.
//
// One frame (`tick`): the physics world steps, then every component updates (pets run their
// behaviour), then the end-of-frame callbacks run (work that must not happen inside a physics
// step, such as creating joints). Adding and removing components is applied before and after the
// updates. Nothing here needs a window: tests and the offscreen sandbox call tick() by hand.

#include <box2d/box2d.h>
#include <QRegion>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

#include "my_game/component.h"

namespace fluzz {

// Something that keeps pointers to joints: told when the world destroys a joint on its own
// (because one of its bodies went away), so the pointer is dropped instead of left dangling.
class JointOwner {
 public:
  virtual ~JointOwner() = default;
  virtual void forgetJoint(b2Joint* joint) = 0;
};

class Game : public Component {
 public:
  // Logical pixels per world unit.
  static constexpr double kZoom = 10.0;

  explicit Game(b2Vec2 gravity);
  ~Game() override;

  b2World& world() { return *_world; }
  const b2World& world() const { return *_world; }

  // The size of the visible world in world units (0 × 0 until known).
  virtual QSizeF gameSize() const { return {}; }

  // One frame of dt seconds.
  void tick(double dt);
  // Applies queued additions and removals now.
  void processLifecycle();
  // Draws every component, scaled by the camera zoom. With `dirty` (logical pixels) components
  // that report a drawn box outside it are skipped.
  void renderGame(QPainter& painter, const QRegion* dirty = nullptr);

  // Time spent in the last tick, in nanoseconds (for the sandbox's frame report).
  qint64 lastPhysicsNs() const { return _lastPhysicsNs; }
  qint64 lastLogicNs() const { return _lastLogicNs; }

  // Velocity and position iterations of the solver per step.
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

 private:
  friend class Component;
  struct Pending {
    Component* parent;
    std::shared_ptr<Component> child;
    bool add;
  };
  class JointGoodbye : public b2DestructionListener {
   public:
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture*) override {}
  };

  void queue(Component* parent, std::shared_ptr<Component> child, bool add);

  JointGoodbye _jointGoodbye;
  std::unique_ptr<b2World> _world;
  std::vector<Pending> _pending;
  qint64 _lastPhysicsNs = 0;
  qint64 _lastLogicNs = 0;
};

// A component drawn in its body's transform (translation to the body position, rotation by its
// angle). The body is owned by the world; the component destroys it when it is removed.
class BodyComponent : public Component {
 public:
  ~BodyComponent() override;
  b2Body* body() const { return _body; }
  void onRemove() override;
  // The drawn box of the component in logical pixels, or an empty rectangle when it draws
  // nothing; used to repaint only what changed.
  virtual QRectF drawnBox() const { return {}; }

 protected:
  b2Body* frameBody() const override { return _body; }
  void setBody(b2Body* body) { _body = body; }

 private:
  b2Body* _body = nullptr;
};

}  // namespace fluzz
