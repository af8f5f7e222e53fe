#include "widgets/fluzz_widget/fluzz_widget.h"

#include <QMouseEvent>
#include <QTimer>

#include "fluzz/fluzz_state.h"
#include "my_game/units.h"

namespace fluzz {

// A transparent area forwarding the pointer to the pet's current state. Qt keeps delivering the
// moves and the release of a press to the widget that took the press, even outside it.
class FluzzWidget::Area : public QWidget {
 public:
  Area(FluzzWidget& owner, bool bodyArea) : QWidget(&owner), _owner(owner), _bodyArea(bodyArea) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(bodyArea);  // hover needs moves without a button
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (auto state = currentState()) state->pointerDown(*_owner._fluzz, worldPoint(e));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!_bodyArea) return;
    auto state = currentState();
    if (!state) return;
    if (e->buttons() != Qt::NoButton) {
      state->pointerMove(*_owner._fluzz, worldPoint(e));
    } else {
      state->hover(*_owner._fluzz);
    }
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (!_bodyArea) return;
    if (auto state = currentState()) state->pointerUp(*_owner._fluzz);
  }

 private:
  std::shared_ptr<FluzzState> currentState() const { return _owner._fluzz->currentState(); }
  // The pointer's position in the window (the overlay's parent) in world units.
  b2Vec2 worldPoint(QMouseEvent* e) const {
    const QPointF window =
        mapTo(_owner.parentWidget() ? _owner.parentWidget() : &_owner, e->position().toPoint());
    return OffsetEx::toGamePoint(window);
  }

  FluzzWidget& _owner;
  bool _bodyArea;
};

FluzzWidget::FluzzWidget(std::shared_ptr<Fluzz> fluzz, QWidget* parent)
    : QWidget(parent),
      _fluzz(std::move(fluzz)),
      _body(new Area(*this, true)),
      _bubble(new Area(*this, false)) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  const auto measure = [](QWidget* area) {
    return [area = QPointer<QWidget>(area)]() -> std::optional<QRect> {
      if (!area || !area->isVisible()) return std::nullopt;
      return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
    };
  };
  _bodyFrame = std::make_unique<FrameCollectorWrapper>(measure(_body));
  _bubbleFrame = std::make_unique<FrameCollectorWrapper>(measure(_bubble));
  _position = _fluzz->body() ? _fluzz->body()->GetPosition() : _fluzz->position();
  // Calls that arrive after the overlay has gone are ignored.
  QPointer<FluzzWidget> self(this);
  _fluzz->positionHandler = [self](b2Vec2 p) {
    if (self) self->handlePosition(p);
  };
  // Loading completes just before the pet joins the world (its bounds come with the body):
  // lay out on the next turn.
  _fluzz->loadCompleter().whenComplete([self] {
    QTimer::singleShot(0, [self] {
      if (self) self->rebuild();
    });
  });
  rebuild();
}

FluzzWidget::~FluzzWidget() = default;

void FluzzWidget::handlePosition(b2Vec2 p) {
  const auto state = _fluzz->currentState();
  const bool bubbleShows =
      state && (state->kind() == StateKind::hungry || state->kind() == StateKind::waitingCleanup);
  if (!bubbleShows && _laidOut && b2Distance(p, _position) < kFollowStep) return;
  _position = p;
  rebuild();
}

void FluzzWidget::rebuild() {
  if (!_fluzz->loadCompleter().isCompleted() || _fluzz->getBounds().isEmpty()) {
    hide();
    _laidOut = false;
    return;
  }
  _laidOut = true;
  const QPointF c = Vector2Ex::toWindowPoint(_position);
  const QSizeF bodySize = _fluzz->getBounds().size() * 10;
  const QSizeF half = _fluzz->getTalkBounds().size() * 10 / 2;
  const QSizeF total = bodySize + half;
  const QPointF topLeft(c.x() - total.width() / 2 - half.width() / 2,
                        c.y() - total.height() / 2 - half.height() / 2);
  setGeometry(QRectF(topLeft, total).toRect());
  _body->setGeometry(QRectF(QPointF(half.width(), half.height()), bodySize).toRect());
  const QSizeF bubble = half * 1.5;
  _bubble->setGeometry(QRectF(QPointF(0, 0), bubble).toRect());
  _bubble->setVisible(!bubble.isEmpty());
  show();
  _bodyFrame->build();
  _bubbleFrame->build();
}

QRect FluzzWidget::bodyArea() const {
  return isHidden() ? QRect() : _body->geometry();
}

QRect FluzzWidget::bubbleArea() const {
  return isHidden() || _bubble->isHidden() ? QRect() : _bubble->geometry();
}

void FluzzWidget::hideEvent(QHideEvent*) {
  _bodyFrame->build();
  _bubbleFrame->build();
}

void FluzzWidget::showEvent(QShowEvent*) {
  _bodyFrame->build();
  _bubbleFrame->build();
}

}  // namespace fluzz
