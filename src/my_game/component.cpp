/*
 * Runs a tree of components through loading, mounting, updating, drawing and removal. In a mounted
 * tree whose root is a Game, add and remove hand the change to the game's queue; otherwise the
 * child list changes at once. loadAndAttach joins a loaded child only if its parent pointer is
 * still the expected one, so clearing that pointer calls off a load in flight. Parents own
 * children through shared pointers, and children point back with a plain pointer that the
 * destructor must clear.
 */
#include "my_game/component.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "my_game/game.h"
#include "utils/async.h"
#include "utils/error_record.h"

namespace fluzz {

Component::~Component() {
  // Children kept alive elsewhere (a queued removal, a load in flight) forget this component.
  for (const auto& child : _children)
    if (child->_parent == this) child->_parent = nullptr;
  for (const auto& weak : _arriving)
    if (auto child = weak.lock(); child && child->_parent == this) child->_parent = nullptr;
}

void Component::trackArriving(const std::shared_ptr<Component>& child) {
  std::erase_if(_arriving, [](const std::weak_ptr<Component>& w) { return w.expired(); });
  _arriving.push_back(child);
}

void Component::untrackArriving(const Component* child) {
  std::erase_if(_arriving, [child](const std::weak_ptr<Component>& w) {
    auto c = w.lock();
    return !c || c.get() == child;
  });
}

QCoro::Task<> Component::onLoad() {
  co_return;
}

Game* Component::game() const {
  const Component* c = this;
  while (c->_parent) c = c->_parent;
  return dynamic_cast<Game*>(const_cast<Component*>(c));
}

void Component::add(std::shared_ptr<Component> child) {
  if (!child || child.get() == this) return;
  child->_parent = this;
  if (_mounted) {
    if (Game* g = game()) {
      // Tracked until it attaches, so the destructor can reach it while it is not yet in
      // _children. This must precede the move below, which empties child.
      trackArriving(child);
      g->queue(this, std::move(child), true);
      return;
    }
  }
  _children.push_back(std::move(child));
}

void Component::remove(const Component* child) {
  auto it = std::find_if(_children.begin(), _children.end(),
                         [child](const std::shared_ptr<Component>& c) { return c.get() == child; });
  if (it == _children.end()) {
    // Maybe still loading: forget the parent so it never attaches.
    if (child && child->_parent == this && !child->_mounted) const_cast<Component*>(child)->_parent = nullptr;
    return;
  }
  if (_mounted) {
    if (Game* g = game()) {
      g->queue(this, *it, false);
      return;
    }
  }
  // Holds the child across the erase, which may drop the last other reference, so that its parent
  // can still be cleared.
  auto keep = *it;
  _children.erase(it);
  keep->_parent = nullptr;
}

void Component::removeFromParent() {
  if (_parent) _parent->remove(this);
}

void Component::mountTree() {
  if (_mounted) return;
  _mounted = true;
  onMount();
  // Children added while this component loaded mount with it, in order.
  auto children = _children;
  // Loops over a copy, because the body erases from _children and a finished load appends to it.
  for (auto& c : children) {
    if (c->_loaded) {
      c->mountTree();
    } else if (!c->_loading && !c->_failed) {
      // Not loaded yet: load it, then attach it again.
      _children.erase(std::find(_children.begin(), _children.end(), c));
      // Once its load ends the child is appended, so it may land behind siblings that were ready
      // earlier.
      trackArriving(c);
      fireAndForget(loadAndAttach(c, this));
    }
  }
}

void Component::unmountTree() {
  if (!_mounted) return;
  // Children go first, so a component's onRemove runs after those of its children.
  for (auto& c : _children) c->unmountTree();
  _mounted = false;
  onRemove();
}

QCoro::Task<> Component::loadAndAttach(std::shared_ptr<Component> child, Component* parent) {
  if (!child->_loaded) {
    child->_loading = true;
    try {
      // The parent may be destroyed during this wait, so it must not be dereferenced until
      // child->_parent has been compared with it.
      co_await child->onLoad();
    } catch (const std::exception& e) {
      child->_loading = false;
      // mountTree passes over a child with this mark, so it does not start the load again.
      child->_failed = true;
      recordError(QString::fromUtf8(e.what()));
      co_return;
    }
    child->_loading = false;
    child->_loaded = true;
  }
  // Removed (or moved) while it loaded, or the parent went meanwhile (it then cleared the
  // child's parent): it never joins.
  if (child->_parent != parent) co_return;
  parent->untrackArriving(child.get());
  parent->_children.push_back(child);
  if (parent->_mounted) child->mountTree();
}

// Unlike in loadAndAttach, an exception from onLoad reaches the awaiting caller, and the child is
// not added.
QCoro::Task<> Component::loadAndAdd(std::shared_ptr<Component> child) {
  if (!child->_loaded) {
    co_await child->onLoad();
    child->_loaded = true;
  }
  add(std::move(child));
}

void Component::updateTree(double dt) {
  if (!_mounted) return;
  update(dt);
  // Uses an index because an update that appends to _children can move the vector's storage; a
  // child appended meanwhile is visited in the same pass.
  for (size_t i = 0; i < _children.size(); ++i) _children[i]->updateTree(dt);
}

void Component::prepareDrawingTree() {
  if (!_mounted) return;
  // Children prepare before their parent, the reverse of updating and rendering.
  for (size_t i = 0; i < _children.size(); ++i) _children[i]->prepareDrawingTree();
  prepareDrawing();
}

void Component::renderTree(QPainter& painter) {
  if (!_mounted) return;
  b2Body* body = frameBody();
  if (body) {
    painter.save();
    const b2Vec2& p = body->GetPosition();
    painter.translate(p.x, p.y);
    const float angle = body->GetAngle();
    // Box2D angles are in radians and QPainter takes degrees: b2_pi / 2 becomes 90.
    if (angle != 0.0f) painter.rotate(angle * 180.0 / b2_pi);
  }
  render(painter);
  // Still inside the body's frame, so children draw relative to it, with later ones over earlier
  // ones.
  for (auto& c : _children) c->renderTree(painter);
  if (body) painter.restore();
}

}  // namespace fluzz
