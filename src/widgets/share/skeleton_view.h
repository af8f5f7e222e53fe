#pragma once

// A skeleton animation in a screen: the reveal camera, the emblem, the pointing hands and the
// cell previews. It loads (shared, cached) skeleton files from the bundled assets one event-loop
// turn after it is made, runs the controller's initialisation callback, then advances on the
// toolkit's shared animation clock while it is shown and something on it still moves. It is
// fitted to contain the bounds of a named animation and draws through the same runtime and
// rasteriser as the pets.

#include <QElapsedTimer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "skeleton/animation_state.h"
#include "skeleton/skeleton_data.h"

namespace fluzz::skeleton {
class SkeletonDrawable;
class Skeleton;
}  // namespace fluzz::skeleton

namespace fluzz {

class SkeletonView;

// The handle a screen holds on its skeleton: what the initialisation callback receives.
// Everything but isInitialized() fails with "Controller is not initialized yet." until the
// skeleton has loaded.
class SkeletonController {
 public:
  using InitCallback = std::function<void(SkeletonController&)>;
  // Every track event, by kind; `event` is set for key-frame events only.
  using EventListener = std::function<void(skeleton::EventType kind, const skeleton::Event* event)>;

  explicit SkeletonController(InitCallback onInitialized = {}) : _onInitialized(std::move(onInitialized)) {}

  bool isInitialized() const { return _drawable != nullptr; }
  skeleton::SkeletonDrawable& drawable() const;
  skeleton::Skeleton& skeleton() const;
  skeleton::AnimationState& animationState() const;

  // Track 0: replace what plays, or queue after it.
  void setAnimation(const std::string& name, bool loop);
  void addAnimation(const std::string& name, bool loop, float delay = 0);
  // Scale of the skeleton and its position in view units, x right and y down, from the
  // origin the view fitted to the bounds.
  void setScale(float sx, float sy);
  void setPosition(float x, float y);
  // Replaces the listener (nullptr removes it).
  void setEventListener(EventListener listener) { _listener = std::move(listener); }

 private:
  friend class SkeletonView;
  void attach(SkeletonView* view, skeleton::SkeletonDrawable* drawable);
  void requireInitialized() const;
  void changed() const;

  InitCallback _onInitialized;
  EventListener _listener;
  SkeletonView* _view = nullptr;
  skeleton::SkeletonDrawable* _drawable = nullptr;
};

struct SkeletonViewDef {
  QString atlas;                // bundled asset, e.g. "assets/spine/x/x.atlas.txt"
  QString json;                 // bundled asset, e.g. "assets/spine/x/x.json"
  std::string boundsAnimation;  // the view fits this animation's box
};

class SkeletonView : public QWidget {
  Q_OBJECT
 public:
  SkeletonView(SkeletonViewDef def, std::shared_ptr<SkeletonController> controller,
               QWidget* parent = nullptr);
  ~SkeletonView() override;

  SkeletonController& controller() const { return *_controller; }
  bool isLoaded() const { return _drawable != nullptr; }
  // Whether frames are being advanced now.
  bool isTicking() const { return _ticker.state() == QAbstractAnimation::Running; }
  // The fitted bounds box (skeleton units, y up); empty before loading.
  skeleton::Bounds bounds() const { return _bounds; }
  // Advances the animation by `seconds` and repaints (the shared clock calls it; tests too).
  void advance(float seconds);

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  friend class SkeletonController;
  void load();
  void wake();
  bool needsFrames() const;

  SkeletonViewDef _def;
  std::shared_ptr<SkeletonController> _controller;
  std::unique_ptr<skeleton::SkeletonDrawable> _drawable;
  skeleton::Bounds _bounds;
  int _listenerId = 0;
  QVariantAnimation _ticker;
  QElapsedTimer _clock;
  qint64 _lastMs = 0;
};

// The achievement emblem: "start" once, then "stand" looping; scale 1.4, position (0, 100).
class EmblemSpineView : public SkeletonView {
 public:
  explicit EmblemSpineView(QWidget* parent = nullptr);
};

// The pointing hand in a width × height box, playing `animation` in a loop.
class EmblemMouseSpineView : public SkeletonView {
 public:
  EmblemMouseSpineView(const std::string& animation, int width, int height, QWidget* parent = nullptr);
};

// The clicking hand of the tutorial: "click_L" in 90 × 90.
class Mouse : public EmblemMouseSpineView {
 public:
  explicit Mouse(QWidget* parent = nullptr) : EmblemMouseSpineView("click_L", 90, 90, parent) {}
};

}  // namespace fluzz
