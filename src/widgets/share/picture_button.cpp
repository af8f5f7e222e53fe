/*
 * Draws one cached, optionally filtered picture over a fixed box and turns a left press and
 * release inside it into a call of the stored action. The setters change what the next paint or
 * tap uses.
 */
#include "widgets/share/picture_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace fluzz {

PictureButton::PictureButton(QString picture, QSize size, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _picture(std::move(picture)) {
  setFixedSize(size);
  setOnTap(std::move(onTap));
}

void PictureButton::setPicture(const QString& picture) {
  if (_picture == picture) return;
  _picture = picture;
  update();
}

void PictureButton::setMirrored(bool mirrored) {
  _mirrored = mirrored;
  update();
}

void PictureButton::setFilter(std::optional<ColorFilter> filter) {
  _filter = std::move(filter);
  update();
}

void PictureButton::setOnTap(std::function<void()> onTap) {
  _onTap = std::move(onTap);
  if (_onTap)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

void PictureButton::tap() {
  // A copy: the action may replace this button's action, or rebuild the row it is in.
  if (auto action = _onTap) action();
}

void PictureButton::paintEvent(QPaintEvent*) {
  const QPixmap pixmap = filteredPixmap(_picture, _filter);
  if (pixmap.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (_mirrored) {
    // Moves the origin to the right edge before flipping, so x lands at width - x; the flip alone
    // would draw outside the widget.
    p.translate(width(), 0);
    p.scale(-1, 1);
  }
  p.drawPixmap(rect(), pixmap);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // A press with another button clears the flag, so a left release after it does not count as a
  // tap.
  _pressed = event->button() == Qt::LeftButton;
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool tapped =
      _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Reset before tap(), because the action may change this button.
  _pressed = false;
  if (tapped) tap();
}

}  // namespace fluzz
