/*
 * Plays a skeleton animation in a widget and lets a shared controller steer it. The view loads its
 * drawable one event-loop turn after construction, attaches it to the controller and runs the
 * controller's initialization callback, which may then choose animations. From there a ticker
 * advances the drawable by measured time and repaints, stopping when no track needs more frames.
 * Controller changes and show events call wake() to start it again.
 */
#include "widgets/share/skeleton_view.h"

#include <QPainter>
#include <QTimer>
#include <stdexcept>

#include "skeleton/skeleton.h"
#include "skeleton/skeleton_drawable.h"
#include "skeleton/skeleton_error.h"
#include "utils/asset_path.h"
#include "utils/error_record.h"

namespace fluzz {

namespace {
constexpr float kLongestStep = 0.1f;  // seconds; after a stall the animation slows, never jumps
}

// Throws until load() has attached a drawable, and again once the view is destroyed. The accessors
// below all pass through here, so a call made too early fails with an exception instead of
// following a null pointer.
void SkeletonController::requireInitialized() const {
  if (!_drawable) throw std::logic_error("Controller is not initialized yet.");
}

skeleton::SkeletonDrawable& SkeletonController::drawable() const {
  requireInitialized();
  return *_drawable;
}

skeleton::Skeleton& SkeletonController::skeleton() const {
  return drawable().skeleton();
}

skeleton::AnimationState& SkeletonController::animationState() const {
  return drawable().animationState();
}

// The ticker may have stopped on a finished pose, so a new animation would not move without this.
void SkeletonController::changed() const {
  if (_view) _view->wake();
}

void SkeletonController::setAnimation(const std::string& name, bool loop) {
  animationState().setAnimationByName(0, name, loop);
  changed();
}

void SkeletonController::addAnimation(const std::string& name, bool loop, float delay) {
  animationState().addAnimationByName(0, name, loop, delay);
  changed();
}

void SkeletonController::setScale(float sx, float sy) {
  skeleton().setScale(sx, sy);
  changed();
}

void SkeletonController::setPosition(float x, float y) {
  skeleton().x = x;
  skeleton().y = -y;  // the skeleton's y axis points up
  changed();
}

void SkeletonController::attach(SkeletonView* view, skeleton::SkeletonDrawable* drawable) {
  _view = view;
  _drawable = drawable;
}

SkeletonView::SkeletonView(SkeletonViewDef def, std::shared_ptr<SkeletonController> controller,
                           QWidget* parent)
    : QWidget(parent), _def(std::move(def)), _controller(std::move(controller)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  _ticker.setStartValue(0.0);
  _ticker.setEndValue(1.0);
  _ticker.setDuration(1000);
  _ticker.setLoopCount(-1);
  // The animated value is ignored; each change just serves as a tick, and the step comes from the
  // elapsed clock. A stall of 0.5 s advances the skeleton by 0.1 s.
  connect(&_ticker, &QVariantAnimation::valueChanged, this, [this] {
    const qint64 now = _clock.elapsed();
    const float dt = static_cast<float>(now - _lastMs) / 1000.0f;
    _lastMs = now;
    advance(std::min(dt, kLongestStep));
  });
  // Loaded on the next turn, as a file load would finish: the controller is unusable until then.
  QTimer::singleShot(0, this, &SkeletonView::load);
}

SkeletonView::~SkeletonView() {
  if (_drawable && _listenerId) _drawable->animationState().removeListener(_listenerId);
  // The shared controller can outlive this view, so it is detached here. The check leaves it alone
  // if another view has attached itself since.
  if (_controller && _controller->_view == this) _controller->attach(nullptr, nullptr);
}

void SkeletonView::load() {
  try {
    _drawable = skeleton::SkeletonDrawable::load(assetPath(_def.atlas).toStdString(),
                                                 assetPath(_def.json).toStdString());
    // Measured once, so the fit in paintEvent stays the same whatever scale or position the
    // controller sets afterwards.
    _bounds = _drawable->animationBounds(_def.boundsAnimation);
  } catch (const std::exception& e) {
    recordError(QStringLiteral("skeleton view: ") + QString::fromUtf8(e.what()));
    // After a failure the controller stays unattached and paintEvent draws nothing.
    _drawable.reset();
    return;
  }
  _listenerId = _drawable->animationState().addListener(
      [this](skeleton::EventType kind, skeleton::TrackEntry&, const skeleton::Event* event) {
        if (_controller->_listener) {
          auto listener = _controller->_listener;  // it may replace itself
          listener(kind, event);
        }
      });
  // Must come before the callback, whose setAnimation() and setScale() calls need the drawable.
  _controller->attach(this, _drawable.get());
  if (_controller->_onInitialized) _controller->_onInitialized(*_controller);
  // The first pose, even before any time has passed.
  if (_drawable) _drawable->update(0);
  update();
  wake();
}

// Tells whether more time could change the pose. One busy track is enough; empty tracks are
// skipped, and with no drawable the answer is no.
bool SkeletonView::needsFrames() const {
  if (!_drawable) return false;
  const auto& state = _drawable->animationState();
  for (int track = 0; track < state.trackCount(); ++track) {
    const skeleton::TrackEntryPtr entry = state.getCurrent(track);
    if (!entry) continue;
    // A looping entry, one still running, or one with something queued after it or mixing in.
    if (entry->loop() || !entry->isComplete() || entry->next() || entry->mixingFrom()) return true;
  }
  return false;
}

void SkeletonView::wake() {
  if (!isVisible() || !needsFrames() || isTicking()) return;
  // Restarted with _lastMs at zero so that time spent idle or hidden is not counted in the first
  // step. A view already ticking returns above and keeps its time base.
  _clock.restart();
  _lastMs = 0;
  _ticker.start();
}

void SkeletonView::advance(float seconds) {
  if (!_drawable) return;
  _drawable->update(seconds);
  update();
  // Finished and nothing queued: the last pose stays on screen and the clock stops.
  if (isTicking() && !needsFrames()) _ticker.stop();
}

void SkeletonView::showEvent(QShowEvent*) {
  wake();
}

void SkeletonView::hideEvent(QHideEvent*) {
  // Leaves the drawable's state as it is, so wake() continues from the same pose when the view is
  // shown again.
  _ticker.stop();
}

void SkeletonView::paintEvent(QPaintEvent*) {
  // Empty or flat bounds would make the scale below divide by zero.
  if (!_drawable || _bounds.empty() || _bounds.width <= 0 || _bounds.height <= 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  // Contain: the bounds box scaled to fit, centred; skeleton y up becomes screen y down.
  const double scale = std::min(width() / double(_bounds.width), height() / double(_bounds.height));
  p.translate(width() / 2.0, height() / 2.0);
  p.scale(scale, scale);
  // Applied to points before the scaling, this brings the centre of the bounds to the origin. The
  // y term is added because the axis is flipped: bounds from y 0 to 200 have their centre at -100
  // on screen, and adding 100 moves it to 0.
  p.translate(-(_bounds.x + _bounds.width / 2.0), _bounds.y + _bounds.height / 2.0);
  _drawable->draw(p);
}

// Plays "start" once and queues "stand" as a loop behind it, so the ticker keeps running while the
// view is visible. The position of 100 moves the figure down, as setPosition() negates y.
EmblemSpineView::EmblemSpineView(QWidget* parent)
    : SkeletonView({QStringLiteral("assets/spine/exf_emblem_get_01/exf_emblem_get_01.atlas.txt"),
                    QStringLiteral("assets/spine/exf_emblem_get_01/exf_emblem_get_01.json"), "start"},
                   std::make_shared<SkeletonController>([](SkeletonController& c) {
                     c.setScale(1.4f, 1.4f);
                     c.setPosition(0, 100);
                     c.setAnimation("start", false);
                     c.addAnimation("stand", true);
                   }),
                   parent) {}

// The same animation name sets the measured bounds and the loop that is played, so the fit matches
// what is shown.
EmblemMouseSpineView::EmblemMouseSpineView(const std::string& animation, int width, int height,
                                           QWidget* parent)
    : SkeletonView({QStringLiteral("assets/spine/efx_mouse_01/efx_mouse_01.atlas.txt"),
                    QStringLiteral("assets/spine/efx_mouse_01/efx_mouse_01.json"), animation},
                   std::make_shared<SkeletonController>([animation](SkeletonController& c) {
                     c.setScale(1, 1);
                     c.setPosition(0, 0);
                     c.setAnimation(animation, true);
                   }),
                   parent) {
  setFixedSize(width, height);
}

}  // namespace fluzz
