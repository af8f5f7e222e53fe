#include "widgets/share/navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "pane_control/frame_collector_wrapper.h"

namespace fluzz {

// A picture of the screen that was replaced, laid over the new one while its opacity falls.
class Navigator::FadeCover : public QWidget {
 public:
  FadeCover(QPixmap snapshot, int ms, Navigator* parent) : QWidget(parent), _snapshot(std::move(snapshot)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _animation.setStartValue(1.0);
    _animation.setEndValue(0.0);
    _animation.setDuration(ms);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      _opacity = v.toDouble();
      update();
    });
    connect(&_animation, &QVariantAnimation::finished, this, [this, parent] {
      if (parent->_fade == this) parent->_fade = nullptr;
      deleteLater();
    });
  }
  void start() { _animation.start(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setOpacity(_opacity);
    p.drawPixmap(0, 0, _snapshot);
  }

 private:
  QPixmap _snapshot;
  QVariantAnimation _animation;
  double _opacity = 1.0;
};

DialogRoute::DialogRoute(QWidget* content, DialogOptions options, QWidget* parent)
    : QWidget(parent), _content(content), _options(options) {
  _content->setParent(this);
  _content->installEventFilter(this);
  _frame = std::make_unique<FrameCollectorWrapper>([this]() -> std::optional<QRect> {
    if (!isVisible() || !_content->isVisible()) return std::nullopt;
    return QRect(_content->mapToGlobal(QPoint(0, 0)), _content->size());
  });
}

DialogRoute::~DialogRoute() {
  // Whoever waits learns that the route is gone, even when it went with its navigator.
  _outcome->close({});
}

DialogRoute* DialogRoute::of(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* route = qobject_cast<DialogRoute*>(w)) return route;
  }
  return nullptr;
}

void DialogRoute::setKeyAction(std::function<void()> action) {
  _keyAction = std::move(action);
  setFocusPolicy(_keyAction ? Qt::StrongFocus : Qt::NoFocus);
  if (_keyAction && isVisible()) takeKeyboard();
}

void DialogRoute::takeKeyboard() {
  QWidget* focused = QApplication::focusWidget();
  if (focused && !isAncestorOf(focused) && focused != this) _focusBefore = focused;
  setFocus(Qt::OtherFocusReason);
}

void DialogRoute::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (_keyAction && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
    event->accept();
    // The action usually closes this route; it runs on a copy.
    auto action = _keyAction;
    action();
    return;
  }
  QWidget::keyPressEvent(event);
}

void DialogRoute::close(QVariant result) {
  if (_outcome->isClosed()) return;
  hide();
  if (_focusBefore && _focusBefore->isVisible()) _focusBefore->setFocus(Qt::OtherFocusReason);
  _frame.reset();  // the rectangle stops taking the pointer at once
  deleteLater();
  // Last: a waiting coroutine may go on right here and show the next dialog.
  auto outcome = _outcome;
  outcome->close(std::move(result));
}

void DialogRoute::place() {
  QSize size = _content->size();
  if (size.isEmpty()) {
    size = _content->sizeHint();
    _content->resize(size);
  }
  _content->move((width() - size.width()) / 2, (height() - size.height()) / 2);
  if (_frame) _frame->build();
}

void DialogRoute::paintEvent(QPaintEvent* event) {
  if (_options.barrierColor.alpha() == 0) return;
  QPainter p(this);
  p.fillRect(event->rect(), _options.barrierColor);
}

void DialogRoute::resizeEvent(QResizeEvent*) {
  place();
}

void DialogRoute::showEvent(QShowEvent*) {
  place();
  if (_keyAction) takeKeyboard();
}

void DialogRoute::moveEvent(QMoveEvent*) {
  if (_frame) _frame->build();
}

void DialogRoute::mousePressEvent(QMouseEvent* event) {
  // Presses inside the box that no control took end here too; only the barrier dismisses.
  if (_options.dismissible && !_content->geometry().contains(event->position().toPoint())) close();
  event->accept();
}

bool DialogRoute::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _content && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
    // The box changed its size: centre it again (a move inside place() does not resize).
    if (event->type() == QEvent::Resize) {
      const QSize size = _content->size();
      _content->move((width() - size.width()) / 2, (height() - size.height()) / 2);
    }
    if (_frame) _frame->build();
  }
  return QWidget::eventFilter(watched, event);
}

Navigator::Navigator(QWidget* parent) : QWidget(parent) {}

Navigator::~Navigator() = default;

Navigator* Navigator::of(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
  }
  return nullptr;
}

void Navigator::replace(QWidget* route, int fadeMs) {
  QWidget* old = _current;
  if (old && fadeMs > 0 && isVisible() && !size().isEmpty()) {
    // One picture of the whole old screen, taken before it goes.
    QPixmap snapshot = old->grab();
    if (_fade) {
      _fade->deleteLater();
      _fade = nullptr;
    }
    _fade = new FadeCover(std::move(snapshot), fadeMs, this);
    _fade->setGeometry(rect());
    _fade->show();
    _fade->start();
  }
  if (old) {
    old->hide();
    old->deleteLater();
  }
  _current = route;
  route->setParent(this);
  route->setGeometry(rect());
  route->show();
  stackOverlays();
  emit routeReplaced(route);
}

DialogRoute* Navigator::pushDialog(QWidget* content, DialogOptions options) {
  auto* route = new DialogRoute(content, options, this);
  route->setGeometry(rect());
  route->show();
  route->raise();
  return route;
}

QCoro::Task<QVariant> Navigator::showDialog(QWidget* content, DialogOptions options) {
  std::shared_ptr<DialogOutcome> outcome = pushDialog(content, options)->outcome();
  co_await outcome->closed().future();
  co_return outcome->result();
}

std::vector<DialogRoute*> Navigator::dialogs() const {
  std::vector<DialogRoute*> found;
  for (QObject* child : children()) {
    auto* route = qobject_cast<DialogRoute*>(child);
    if (route && !route->outcome()->isClosed()) found.push_back(route);
  }
  return found;
}

void Navigator::pop(QVariant result) {
  auto shown = dialogs();
  if (!shown.empty()) shown.back()->close(std::move(result));
}

void Navigator::stackOverlays() {
  // Screen at the bottom, then the fading picture, then the dialogs in the order shown.
  if (_fade) _fade->raise();
  for (DialogRoute* route : dialogs()) route->raise();
}

void Navigator::resizeEvent(QResizeEvent*) {
  for (QObject* child : children()) {
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) w->setGeometry(rect());
  }
}

}  // namespace fluzz
