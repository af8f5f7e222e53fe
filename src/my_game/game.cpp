#include "my_game/game.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "utils/async.h"
#include "utils/frame_scheduler.h"

namespace fluzz {

namespace {
qint64 nanosSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
      .count();
}
}  // namespace

Game::Game(b2Vec2 gravity) : _world(std::make_unique<b2World>(gravity)) {
  _world->SetDestructionListener(&_jointGoodbye);
  _frameWork = FrameScheduler::instance().addListener([this] { wake(); });
  _loaded = true;
  _mounted = true;
}

Game::~Game() {
  // Bodies belong to the world: components let go of theirs before the world goes.
  for (auto& c : _children) c->unmountTree();
  for (auto& c : _children) c->_parent = nullptr;
  _children.clear();
  _pending.clear();
}

void Game::JointGoodbye::SayGoodbye(b2Joint* joint) {
  if (auto* owner = reinterpret_cast<JointOwner*>(joint->GetUserData().pointer)) owner->forgetJoint(joint);
}

void Game::queue(Component* parent, std::shared_ptr<Component> child, bool add) {
  _pending.push_back({parent, std::move(child), add});
  wake();
}

bool Game::needsSteps() const {
  if (!_pending.empty() || !_beforeNextStep.empty() || FrameScheduler::instance().hasPending()) return true;
  for (const auto& weak : _arriving) {
    // Still loading; one that failed never arrives.
    if (auto c = weak.lock(); c && c->_parent == this && !c->_failed) return true;
  }
  return std::any_of(_children.begin(), _children.end(),
                     [](const std::shared_ptr<Component>& c) { return c->isMounted() && c->needsSteps(); });
}

void Game::processLifecycle() {
  // Work queued while this runs (a component adding another as it mounts) is handled in the
  // same call.
  while (!_pending.empty()) {
    auto batch = std::move(_pending);
    _pending.clear();
    for (auto& p : batch) {
      if (p.add) {
        if (p.child->_parent != p.parent) continue;  // removed again (or its parent went) before it joined
        fireAndForget(Component::loadAndAttach(p.child, p.parent));
      } else {
        if (p.child->_parent != p.parent) continue;  // its parent went first: nothing to detach from
        auto& list = p.parent->_children;
        auto it = std::find(list.begin(), list.end(), p.child);
        if (it == list.end()) continue;
        auto keep = *it;
        list.erase(it);
        keep->unmountTree();
        keep->_parent = nullptr;
      }
    }
  }
}

namespace {
// Frame times are sums of measured or decimal times that are not exact multiples of kStep in
// binary floating point: time within this margin of a whole step counts as that step, so that
// frames adding up to N steps run N steps.
constexpr double kStepSlack = 1e-6;
}  // namespace

void Game::tick(double frameSeconds) {
  processLifecycle();
  if (frameSeconds > 0) _unsteppedSeconds += frameSeconds;
  _lastStepCount = 0;
  _lastPhysicsNs = 0;
  _lastLogicNs = 0;
  while (_unsteppedSeconds >= kStep - kStepSlack && _lastStepCount < kMaxStepsPerFrame) {
    _unsteppedSeconds -= kStep;
    ++_lastStepCount;
    runStep();
  }
  // Time owed beyond the cap is dropped, not caught up later.
  if (_unsteppedSeconds >= kStep - kStepSlack) _unsteppedSeconds = 0;
  if (_lastStepCount == 0) return;
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < _children.size(); ++i) _children[i]->prepareDrawingTree();
  _lastLogicNs += nanosSince(start);
}

int Game::stepsPerFrame() const {
  bool still = true;
  for (const auto& c : _children) {
    if (!c->isMounted()) continue;
    if (c->movesFast()) return 1;
    still = still && c->standsStill();
  }
  return still ? kStillStepsPerFrame : kCalmStepsPerFrame;
}

double Game::secondsUntilNextStep() const {
  return std::max(kStep - kStepSlack - _unsteppedSeconds, 0.0);
}

bool Game::somethingMovesFast() const {
  for (const b2Body* b = _world->GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() == b2_dynamicBody && b->IsAwake() &&
        b->GetLinearVelocity().LengthSquared() > kContinuousSpeed * kContinuousSpeed)
      return true;
  }
  return false;
}

void Game::runStep() {
  ++_stepNumber;
  for (auto& work : std::exchange(_beforeNextStep, {})) work();
  auto start = std::chrono::steady_clock::now();
  _world->SetContinuousPhysics(somethingMovesFast());
  _world->Step(static_cast<float>(kStep), kVelocityIterations, kPositionIterations);
  _lastPhysicsNs += nanosSince(start);
  start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < _children.size(); ++i) _children[i]->updateTree(kStep);
  processLifecycle();
  FrameScheduler::instance().runPostFrameCallbacks();
  processLifecycle();
  _lastLogicNs += nanosSince(start);
}

void Game::renderGame(QPainter& painter, const QRegion* dirty) {
  painter.save();
  painter.scale(kZoom, kZoom);
  for (auto& c : _children) {
    if (dirty) {
      if (auto* bc = dynamic_cast<BodyComponent*>(c.get())) {
        const QRectF box = bc->drawnBox();
        if (box.isEmpty() || !dirty->intersects(box.toAlignedRect())) continue;
      }
    }
    c->renderTree(painter);
  }
  painter.restore();
}

BodyComponent::~BodyComponent() = default;

void BodyComponent::onRemove() {
  if (_body) {
    if (Game* g = game()) g->world().DestroyBody(_body);
    _body = nullptr;
  }
}

}  // namespace fluzz
