#pragma once

// The root of the component tree: owns the physics world (in world units, 1 unit = 10 logical
// pixels), the camera zoom and the frame step.
//
// The game runs in fixed steps of kStep seconds, whatever the frame rate, so the same play gives
// the same world on every machine. One step: the physics world steps by kStep, then every
// component updates by kStep (pets run their behaviour and apply the forces for the next step),
// then the end-of-frame callbacks run (work that must not happen inside a physics step, such as
// creating joints). A frame (`tick`) runs as many steps as the time since the last frame holds.
// Adding and removing components is applied before and after the updates. Timers that read the
// Clock (how long a pet idles, hunger) keep the wall clock's time, not the steps'. Nothing here
// needs a window: tests and the offscreen sandbox call tick() by hand.

#include <box2d/box2d.h>
#include <QRegion>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

#include "my_game/component.h"
#include "utils/change_notifier.h"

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

  // Length of one step in seconds.
  static constexpr double kStep = 1.0 / 60.0;
  // Most steps one frame runs. After a stall (a busy machine, a suspended window) the time owed
  // could be seconds: catching up would freeze the frame and everything would jump, so the
  // steps beyond this are dropped and the world runs slow for that frame instead.
  static constexpr int kMaxStepsPerFrame = 4;

  // One frame, `frameSeconds` after the previous one (measured; negative or NaN counts as 0).
  // The time joins what was left over from earlier frames and every whole step it holds runs,
  // up to kMaxStepsPerFrame; after the last one, the components prepare their drawing.
  void tick(double frameSeconds);
  // Steps per drawn frame while no component moves fast: calm pets (walking) are drawn 30 times
  // a second while the physics keeps its 60 steps; their animation is sampled at the frames.
  // Something fast on screen (thrown, dragged, falling) brings every step's frame back.
  static constexpr int kCalmStepsPerFrame = 2;
  // Steps per drawn frame while every component stands still (idling pets, whose animation
  // changes their figure in place): 20 frames a second.
  static constexpr int kStillStepsPerFrame = 3;
  // kStillStepsPerFrame while every mounted component stands still, 1 while one moves fast,
  // else kCalmStepsPerFrame.
  int stepsPerFrame() const;
  // Frame time still needed before the next frame is due, in seconds (0 when it already is).
  // Frames end on a step whose number is a multiple of stepsPerFrame(), where the pets that set
  // that pace pose (Fluzz::posesPartsThisStep): after a faster frame the next one may run
  // fewer steps.
  double secondsUntilNextFrame() const {
    const int steps = stepsPerFrame();
    const int due = steps - static_cast<int>(_stepNumber % static_cast<uint64_t>(steps));
    return secondsUntilNextStep() + (due - 1) * kStep;
  }
  // Steps run by the last tick.
  int lastStepCount() const { return _lastStepCount; }
  // Steps run since the game began (counting the one running now, during a step).
  uint64_t stepNumber() const { return _stepNumber; }
  // Frame time still needed before the next step is due, in seconds (0 when it already is).
  double secondsUntilNextStep() const;
  // Runs `work` before the physics world steps again, in order of arrival: for work asked for
  // inside a step that must not wait for the end of the frame when the frame runs more steps.
  void beforeNextStep(std::function<void()> work) {
    _beforeNextStep.push_back(std::move(work));
    wake();
  }
  // Applies queued additions and removals now.
  void processLifecycle();
  // Whether the next frame has work: a component that needs steps, a component arriving or
  // queued, work waiting for the next step or the end of the frame. When not, the frame loop may
  // stop until the wake handler is called.
  bool needsSteps() const override;
  // Called when work arrives that needs steps (a component queued, work for the next step or
  // the end of the frame), so a stopped frame loop starts again. One handler; the frame driver's.
  void setWakeHandler(std::function<void()> handler) { _wakeHandler = std::move(handler); }
  // Draws every component, scaled by the camera zoom. With `dirty` (logical pixels) components
  // that report a drawn box outside it are skipped.
  void renderGame(QPainter& painter, const QRegion* dirty = nullptr);

  // Time spent in the last tick (all its steps), in nanoseconds (for the sandbox's frame report).
  qint64 lastPhysicsNs() const { return _lastPhysicsNs; }
  qint64 lastLogicNs() const { return _lastLogicNs; }

  // Velocity and position iterations of the solver per step.
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;
  // World units per second (a quarter unit a step, a small part of any pet): below this no
  // body can pass through another within a step, and the step skips the physics' continuous
  // collision pass (which finds where fast bodies meet between steps, and otherwise costs most
  // of a step's physics).
  static constexpr float kContinuousSpeed = 15.0f;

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
  void runStep();
  // Whether an awake dynamic body moves faster than kContinuousSpeed.
  bool somethingMovesFast() const;
  void wake() {
    if (_wakeHandler) _wakeHandler();
  }

  JointGoodbye _jointGoodbye;
  std::unique_ptr<b2World> _world;
  std::vector<Pending> _pending;
  std::vector<std::function<void()>> _beforeNextStep;
  std::function<void()> _wakeHandler;
  Subscription _frameWork;       // end-of-frame callbacks queued wake the loop
  double _unsteppedSeconds = 0;  // frame time not yet covered by a step
  int _lastStepCount = 0;
  uint64_t _stepNumber = 0;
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
  // Changes whenever what the component draws changes (pose, place, colours); equal stamps at
  // two frames mean the same picture, which need not be drawn again.
  virtual uint64_t drawnStamp() const { return 0; }
  // One piece of what the component draws: its box in logical pixels and a stamp that changes
  // with its picture, under a key that names the piece from frame to frame.
  struct DrawnPiece {
    const void* key;
    QRectF box;
    uint64_t stamp;
  };
  // Appends the pieces the component draws, so that a change repaints only the pieces it
  // touched: by default the whole drawn box is one piece. Pieces with empty boxes draw nothing.
  virtual void drawnPieces(std::vector<DrawnPiece>& out) const {
    out.push_back({this, drawnBox(), drawnStamp()});
  }

 protected:
  b2Body* frameBody() const override { return _body; }
  void setBody(b2Body* body) { _body = body; }

 private:
  b2Body* _body = nullptr;
};

}  // namespace fluzz
