#pragma once

// The component tree of the game: every object of the world (pets, their parts, walls) is a
// component with load, mount, update, render and remove steps, owned by its parent.
//
// Adding and removing children of a mounted component is deferred to the game's next lifecycle
// point (before and after each frame's update), so the tree never changes while it is being
// walked. A child added to a component that is not mounted yet (a pet adding its parts while it
// loads) goes straight into the child list and mounts with its parent.

#include <qcoro/qcorotask.h>
#include <QPainter>
#include <memory>
#include <vector>

class b2Body;

namespace fluzz {

class Game;

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  // Runs once, before the component is mounted; a failure (exception) leaves it unmounted for
  // good.
  virtual QCoro::Task<> onLoad();
  // After the component has loaded and joined a mounted parent.
  virtual void onMount() {}
  // When the component leaves the mounted tree (children first).
  virtual void onRemove() {}
  // Per frame; dt in seconds. Children are updated after their parent.
  virtual void update(double dt) { (void)dt; }
  // Draws in the component's own frame (world units); children draw after their parent.
  virtual void render(QPainter& painter) { (void)painter; }
  // Once a frame's steps have run, before it may be drawn: work only the picture needs (what to
  // draw and where), done for the last step instead of every one. Children are prepared before
  // their parent, so a parent can gather what they show.
  virtual void prepareDrawing() {}
  // Whether the game must keep stepping for this component (it moves, animates or keeps time).
  // A game whose components all answer false, with nothing queued, lets its frame loop stop.
  virtual bool needsSteps() const { return true; }
  // Whether the component moves fast enough on screen that every step must be drawn (a thrown
  // or dragged pet). When none does, frames are drawn every kCalmStepsPerFrame steps.
  virtual bool movesFast() const { return false; }
  // Whether the component stays where it is on screen and changes only in place (an idling
  // pet): when all do, frames are drawn every kStillStepsPerFrame steps.
  virtual bool standsStill() const { return false; }

  void add(std::shared_ptr<Component> child);
  // Takes the child out of this component (deferred while mounted). Unknown children are ignored.
  void remove(const Component* child);
  void removeFromParent();

  Component* parent() const { return _parent; }
  // The game this component belongs to (through its parents), or null.
  Game* game() const;
  bool isLoaded() const { return _loaded; }
  bool isMounted() const { return _mounted; }
  const std::vector<std::shared_ptr<Component>>& children() const { return _children; }

  virtual void updateTree(double dt);
  void prepareDrawingTree();
  virtual void renderTree(QPainter& painter);

 protected:
  // The physics body whose transform the component draws in, or null (drawn in the parent's frame).
  virtual b2Body* frameBody() const { return nullptr; }
  // Loads `child` now (its failure propagates to the caller) and then adds it.
  QCoro::Task<> loadAndAdd(std::shared_ptr<Component> child);

 private:
  friend class Game;
  void mountTree();
  void unmountTree();
  static QCoro::Task<> loadAndAttach(std::shared_ptr<Component> child, Component* parent);

  // Children that name this component as their parent but are not in `_children` yet (queued,
  // or loading): when this component goes first, they forget it instead of joining a dead one.
  void trackArriving(const std::shared_ptr<Component>& child);
  void untrackArriving(const Component* child);

  Component* _parent = nullptr;
  std::vector<std::shared_ptr<Component>> _children;
  std::vector<std::weak_ptr<Component>> _arriving;
  bool _loaded = false;
  bool _loading = false;
  bool _mounted = false;
  bool _failed = false;
};

}  // namespace fluzz
