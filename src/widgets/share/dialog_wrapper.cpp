/*
 * Puts a content widget and an optional close button in a fixed-size box and paints the background
 * picture behind them. The constructor builds the children, then either marks the box as shown or
 * hides them and starts a one-shot timer whose timeout runs setShown(). layoutChildren() works out
 * the geometry, once from the constructor and again on each resize, while painting waits for the
 * shown flag.
 */
#include "widgets/share/dialog_wrapper.h"

#include <QPainter>

#include "widgets/share/close_button.h"
#include "widgets/share/image_painting.h"

namespace fluzz {

DialogWrapper::DialogWrapper(DialogWrapperDef def, QWidget* parent) : QWidget(parent), _def(std::move(def)) {
  setFixedSize(_def.width, _def.height);
  if (_def.content) {
    _content = _def.content();
    if (_content) _content->setParent(this);
  }
  if (_def.showCloseButton) _close = new CloseButton(_def.onClose, this);
  if (_def.showDelayMs > 0) {
    if (_content) _content->hide();
    if (_close) _close->hide();
    // Mouse events pass the waiting box by until setShown() clears this attribute.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _delay.setSingleShot(true);
    _delay.setInterval(kDelayedShowMs);
    // The timer goes with the box, so a box closed early never fires it.
    connect(&_delay, &QTimer::timeout, this, &DialogWrapper::setShown);
    _delay.start();
  } else {
    _shown = true;
  }
  layoutChildren();
}

void DialogWrapper::setShown() {
  _shown = true;
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  if (_content) _content->show();
  if (_close) _close->show();
  update();
}

void DialogWrapper::layoutChildren() {
  if (_content) {
    // Its preferred size within its own limits (a fixed-size content keeps its size), never
    // larger than the box.
    QSize size = _content->sizeHint()
                     .expandedTo(_content->minimumSize())
                     .boundedTo(_content->maximumSize())
                     .boundedTo(this->size());
    // An expanding direction takes the full box instead of the hint: in a 600 × 410 box, a 300 ×
    // 200 hint that expands only horizontally becomes 600 × 200 at (0, 105).
    if (_content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) size.setWidth(width());
    if (_content->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag) size.setHeight(height());
    _content->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                          size.height());
  }
  if (_close) _close->move(width() - _close->width(), _def.closeButtonTop);
  // Content may cover the whole box, so the button is raised to stay visible and clickable above
  // it.
  if (_close) _close->raise();
}

void DialogWrapper::resizeEvent(QResizeEvent*) {
  layoutChildren();
}

void DialogWrapper::paintEvent(QPaintEvent*) {
  if (!_shown) return;
  const QPixmap background = cachedPixmap(_def.background);
  if (background.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (_def.fit == DialogWrapperDef::Fit::fill) {
    p.drawPixmap(rect(), background);
  } else {
    drawContain(p, rect(), background);
  }
}

}  // namespace fluzz
