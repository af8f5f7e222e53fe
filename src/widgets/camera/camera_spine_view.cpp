/*
 * Drives the reveal's widgets from the flags of its model: a notification reaches modelChanged(),
 * which creates the pet's preview, starts its shrinking or hides everything. A release on the
 * shutter goes through tap() into the model, whose notifications then bring the view to its end.
 * With a parent, the tap square is a sibling of the view, so its position, visibility, stacking
 * and deletion are kept in step by hand. _tapFrame is rebuilt when the square moves, shows or
 * hides.
 */
#include "widgets/camera/camera_spine_view.h"

#include <QMouseEvent>

#include "service/app_settings.h"
#include "utils/log.h"
#include "utils/singleton.h"

namespace fluzz {

namespace {
const SkeletonViewDef kCamera{QStringLiteral("assets/spine/efx_fluzz_get/efx_fluzz_get_02.atlas.txt"),
                              QStringLiteral("assets/spine/efx_fluzz_get/efx_fluzz_get_02.json"), "start"};
const SkeletonViewDef kEffect{QStringLiteral("assets/spine/efx_fluzz_get/efx_fluzz_get_01.atlas.txt"),
                              QStringLiteral("assets/spine/efx_fluzz_get/efx_fluzz_get_01.json"), "start"};
constexpr int kTutorialTapStep = 7;
}  // namespace

// The transparent square over the camera's shutter button: a press released inside it is a tap.
// On a parent's screen it is the reveal's sibling, kept over the reveal's shutter and above it.
class CameraSpineView::TapArea : public QWidget {
 public:
  TapArea(CameraSpineView& owner, QWidget* parent) : QWidget(parent), _owner(owner) {
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // QWidget ignores presses by default, which would pass them on to the parent; accepted, the
  // press stops here.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (rect().contains(e->position().toPoint())) _owner.tap();
  }
  void moveEvent(QMoveEvent*) override {
    // The frame is still null while the constructor first places the square.
    if (_owner._tapFrame) _owner._tapFrame->build();
  }
  void resizeEvent(QResizeEvent*) override {
    if (_owner._tapFrame) _owner._tapFrame->build();
  }

 private:
  CameraSpineView& _owner;
};

CameraSpineView::CameraSpineView(QString fluzzId, std::weak_ptr<CameraSpineViewModelDelegate> delegate,
                                 QWidget* parent)
    : QWidget(parent),
      _model(std::make_unique<CameraSpineViewModel>(std::move(fluzzId), std::move(delegate))),
      _appSettings(&Singleton::getInstance<AppSettings>()),
      _cameraView(new SkeletonView(kCamera, _model->cameraController(), this)),
      _effectView(new SkeletonView(kEffect, _model->effectController(), this)),
      _tapArea(new TapArea(*this, parent ? parent : this)) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  // Only the tap area takes the pointer: the rest of the square lets presses through to what
  // lies beneath (the book, most often, which sits in the middle of the screen too).
  if (parent) setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(kSide, kSide);
  _cameraView->setGeometry(0, 0, kSide, kSide);
  _effectView->setGeometry(0, 0, kSide, kSide);
  placeTapArea();
  // The callback holds a QPointer because the parent may delete the square before this view; a
  // gone or hidden square yields no rectangle.
  _tapFrame =
      std::make_unique<FrameCollectorWrapper>([area = QPointer<QWidget>(_tapArea)]() -> std::optional<QRect> {
        if (!area || !area->isVisible()) return std::nullopt;
        return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
      });
  _shrinkAnimation.setStartValue(1.0);
  _shrinkAnimation.setEndValue(kShrunkScale);
  _shrinkAnimation.setDuration(kShrinkMs);
  connect(&_shrinkAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    if (_petView) _petView->setDisplayScale(v.toDouble());
  });
  _subscription = _model->addListener([this] { modelChanged(); });
  _tapFrame->build();
}

CameraSpineView::~CameraSpineView() {
  // Listener and animation stop before the pet view they touch is deleted; _model, a member, goes
  // after this body.
  _subscription.cancel();
  _shrinkAnimation.stop();
  // The pet's view reads its model while it goes: it goes first.
  delete _petView;
  _petView = nullptr;
  _tapFrame.reset();
  // As a sibling, the square is not deleted with this widget's children; the QPointer is null if
  // the parent has already destroyed it.
  if (_tapArea && _tapArea->parentWidget() != this) delete _tapArea.data();
}

void CameraSpineView::placeTapArea() {
  if (!_tapArea) return;
  if (_tapArea->parentWidget() == this) {
    _tapArea->setGeometry(kTapArea);
    return;
  }
  // A sibling needs parent coordinates: with the view at (100, 50), the square at (138, 244) goes
  // to (238, 294).
  _tapArea->setGeometry(kTapArea.translated(pos()));
  _tapArea->setVisible(isVisible() && !_model->finished());
}

void CameraSpineView::tap() {
  if (_absorbTaps) return;
  _absorbTaps = true;
  // With an uninitialised camera this finishes the reveal at once, running modelChanged() inside
  // the call; the delegate is told on a later event-loop turn.
  _model->endAnimationHandler();
  if (_appSettings->tutorialStep() == kTutorialTapStep) _appSettings->setTutorialStep(kTutorialTapStep + 1);
}

void CameraSpineView::modelChanged() {
  if (_model->finished()) {
    if (_tapArea && !_tapArea->isHidden()) logConsole(QStringLiteral("reveal finished"));
    _shrinkAnimation.stop();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->hide();
    if (_tapArea) _tapArea->hide();
    _tapFrame->build();
    return;
  }
  // _petModel doubles as the "already created" mark, so later notifications add no second pet;
  // without a catalog record it stays null.
  if (_model->showFluzz() && !_petModel) {
    if (const FluzzInfo* info = _model->info()) {
      _petModel = std::make_unique<FluzzWidgetViewModel>(*info, kPetScale);
      _petView = new FluzzWidgetView(*_petModel, this);
      // Turns the bottom offset into a top one: the box's lower edge lands at y = 400 - 166 = 234.
      _petView->move(kPetLeftBottom.x(), kSide - kPetLeftBottom.y() - FluzzWidgetView::kBoxSide);
      // A new child starts on top of its siblings; this puts the pet between camera and effect.
      _petView->stackUnder(_effectView);
      _petView->show();
    }
  }
  // Once shrunk, the animation is stopped again, but the scale is no longer 1.0, so further
  // notifications do not replay it.
  if (_model->shrink() && _petView && _shrinkAnimation.state() == QAbstractAnimation::Stopped &&
      _petView->displayScale() == 1.0) {
    _shrinkAnimation.start();
  }
}

void CameraSpineView::moveEvent(QMoveEvent*) {
  placeTapArea();
  // A move of this view changes the global position of a child square without sending the child a
  // move event.
  _tapFrame->build();
}

void CameraSpineView::showEvent(QShowEvent*) {
  placeTapArea();
  _tapFrame->build();
}

void CameraSpineView::hideEvent(QHideEvent*) {
  placeTapArea();
  _tapFrame->build();
}

bool CameraSpineView::event(QEvent* e) {
  // Raised or lowered among its siblings: the tap area stays right above it.
  if (e->type() == QEvent::ZOrderChange && _tapArea && parentWidget() &&
      _tapArea->parentWidget() == parentWidget()) {
    const QObjectList& siblings = parentWidget()->children();
    QWidget* above = nullptr;
    // Children are listed bottom to top. If the reveal is lowered to give reveal, book, square,
    // the book is found and the square goes under it: reveal, square, book.
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size() && !above; ++i) {
      auto* w = qobject_cast<QWidget*>(siblings[i]);
      if (w && w != _tapArea && !w->isWindow()) above = w;
    }
    if (above)
      _tapArea->stackUnder(above);
    else
      _tapArea->raise();
  }
  return QWidget::event(e);
}

}  // namespace fluzz
