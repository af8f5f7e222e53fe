/*
 * Draws the close cross and turns a left-button release inside it into press(), which closes the
 * enclosing route, if there is one, before running the callback.
 */
#include "widgets/share/close_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/share/image_painting.h"
#include "widgets/share/navigator.h"

namespace fluzz {

CloseButton::CloseButton(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), _onClose(std::move(onClose)) {
  setFixedSize(kSize, kSize);
  setCursor(Qt::PointingHandCursor);
}

void CloseButton::press() {
  auto onClose = _onClose;  // the route and this button go with the close
  if (DialogRoute* route = DialogRoute::of(this)) route->close();
  if (onClose) onClose();
}

void CloseButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  drawContain(p, rect(), cachedPixmap(QStringLiteral("assets/images/btn_close_co.png")));
}

// Accepting the press keeps it from the parent and makes the matching release arrive here.
void CloseButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void CloseButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Releasing outside the cross cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
}

}  // namespace fluzz
