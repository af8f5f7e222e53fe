/*
 * Hosts both faces in one widget centred on the model's offset, and relayout() picks what is shown
 * whenever the model or the animation reports a change. At rest a real face is visible; in
 * between, a grabbed picture of the open face is painted scaled and faded. An application-wide
 * event filter tells drags from clicks before the children see them. Drags go to the model, whose
 * notification leads back to relayout().
 */
#include "widgets/draggable_book/draggable_book.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "notifier/game_config_notify.h"
#include "widgets/close_book/close_book_view.h"
#include "widgets/open_book/open_book_view.h"

namespace fluzz {

namespace {
// Room for the opening's overshoot past full size.
constexpr double kOvershootRoom = 1.15;
}  // namespace

DraggableBook::DraggableBook(DraggableBookViewModel& model, ToolTipNotifier& toolTip, QWidget* parent)
    : QWidget(parent), _model(model) {
  setAttribute(Qt::WA_TranslucentBackground);
  const auto toggle = [this] { _model.toggleIsOpen(); };
  _closed = new CloseBookView(model.closeBookViewModel(), model.appSettings(), toggle, this);
  _open = new OpenBookView(model.openBookViewModel(), toolTip, toggle, this);
  _open->hide();
  _model.setCloseBookWidget(_closed);
  // Attached before the view's own status connection below, so at the end of a run the model has
  // already updated isOpen() when relayout() reads it.
  _model.setAnimationController(&_animation);
  connect(&_animation, &BookAnimation::valueChanged, this, [this] { relayout(); });
  connect(&_animation, &BookAnimation::statusChanged, this, [this] { relayout(); });
  _modelSubscription = _model.addListener([this] { relayout(); });
  _frame = std::make_unique<FrameCollectorWrapper>([this]() -> std::optional<QRect> {
    if (!isVisible() || !parentWidget()) return std::nullopt;
    const QRect face = faceRect();
    if (face.isEmpty()) return std::nullopt;
    return QRect(parentWidget()->mapToGlobal(face.topLeft()), face.size());
  });
  // The faces accept their mouse events, so those would not propagate up to this widget; filtering
  // at the application catches them first.
  qApp->installEventFilter(this);
  // relayout() uses _frame, so the first call has to come after its creation.
  relayout();
}

DraggableBook::~DraggableBook() {
  qApp->removeEventFilter(this);
  // The model is only referenced and may go on living, so it must drop its pointers to the view's
  // members.
  _model.setAnimationController(nullptr);
  _model.setCloseBookWidget(nullptr);
}

QRect DraggableBook::faceRect() const {
  if (showsClosedFace()) return geometry();
  // Reports the size as drawn, not the roomier widget box. An open size of 400 × 300 at scale 0.5
  // around (500, 400) gives 200 × 150 at (400, 325).
  const QSizeF open = GameConfigNotify::instance().openBookSize() *
                      (_animation.status() == BookAnimation::Status::completed ? 1.0 : _animation.scale());
  const QPointF centre = _model.offset();
  return QRectF(centre - QPointF(open.width() / 2, open.height() / 2), open).toAlignedRect();
}

void DraggableBook::relayout() {
  const QPointF centre = _model.offset();
  if (showsClosedFace()) {
    _open->hide();
    // Dropping the picture at rest makes the next run grab the face with its current content.
    _openPicture = QPixmap();
    _closed->show();
    const QSize size = _closed->size();
    setGeometry(QRectF(centre - QPointF(size.width() / 2.0, size.height() / 2.0), QSizeF(size)).toRect());
    _closed->move(0, 0);
    _closed->updateHintPosition();
  } else {
    _closed->hide();
    const QSize open = GameConfigNotify::instance().openBookSize().toSize();
    const bool atRest = _animation.status() == BookAnimation::Status::completed;
    // A widget cannot paint outside itself, so the box is larger while animating: 400 wide becomes
    // 460, enough for a scale of 1.15.
    const QSize box = atRest ? open : (QSizeF(open) * kOvershootRoom).toSize();
    setGeometry(QRectF(centre - QPointF(box.width() / 2.0, box.height() / 2.0), QSizeF(box)).toRect());
    if (atRest) {
      _open->move(0, 0);
      _open->show();
      _openPicture = QPixmap();
    } else {
      // Grabbed once per run and kept through a reversal, so the live face is not rendered again
      // for each animation step.
      if (_openPicture.isNull()) {
        _open->move(0, 0);
        _openPicture = _open->grab();
      }
      _open->hide();
    }
  }
  update();
  _frame->build();
}

void DraggableBook::paintEvent(QPaintEvent*) {
  if (showsClosedFace() || _openPicture.isNull() || _open->isVisible()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(_animation.opacity());
  const double scale = _animation.scale();
  const QSizeF size = _openPicture.deviceIndependentSize() * scale;
  // The target is in logical pixels and the source in the pixmap's own pixels, which differ on a
  // high-density screen. A picture scaled to 200 in a box of 460 starts at 130.
  painter.drawPixmap(QRectF(QPointF(width() - size.width(), height() - size.height()) / 2, size),
                     _openPicture, QRectF(_openPicture.rect()));
}

bool DraggableBook::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The closed book grows and shrinks with the draw marker above it (a ticket earned or spent):
  // the book keeps its middle and its clickable area follows.
  if (type == QEvent::Resize && watched == _closed && showsClosedFace()) {
    // relayout() moves the closed face but does not set its size, so this does not feed itself.
    relayout();
    return false;
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return false;
  // The release sent below passes through this same filter. Without this check it would be
  // swallowed and would end the drag that is just starting.
  if (_cancelling) return false;
  auto* target = qobject_cast<QWidget*>(watched);
  // The application filter also sees window objects, which are not widgets, and widgets outside
  // the book.
  if (!target || (target != this && !isAncestorOf(target))) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPointF global = mouse->globalPosition();
  switch (type) {
    case QEvent::MouseButtonPress:
      if (mouse->button() == Qt::LeftButton) {
        _pressTarget = target;
        _pressGlobal = _lastGlobal = global;
        _dragging = false;
      }
      // The press still goes to its target, because it may turn out to be an ordinary click.
      return false;
    case QEvent::MouseMove: {
      if (!(mouse->buttons() & Qt::LeftButton) || !_pressTarget) return false;
      if (!_dragging) {
        // With a threshold of 10, a move of (6, 4) starts the drag and (5, 4) does not.
        // _lastGlobal stays at the press point until then, so the first delta covers the whole
        // distance and the book does not lag behind the pointer.
        if ((global - _pressGlobal).manhattanLength() < QApplication::startDragDistance()) return false;
        _dragging = true;
        // The press becomes a drag: whatever it pressed is released off itself (cancelled).
        QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6), QPointF(-1e6, -1e6),
                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        _cancelling = true;
        QCoreApplication::sendEvent(_pressTarget, &cancel);
        _cancelling = false;
      }
      const QPointF delta = global - _lastGlobal;
      _lastGlobal = global;
      const QSizeF window = parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF(size());
      _model.dragBy(delta, window);
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (mouse->button() != Qt::LeftButton) return false;
      if (_dragging) {
        _dragging = false;
        _pressTarget = nullptr;
        // Swallowed, since the pressed widget has already had its release when the drag began.
        return true;
      }
      _pressTarget = nullptr;
      return false;
    default:
      return false;
  }
}

}  // namespace fluzz
