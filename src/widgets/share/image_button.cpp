/*
 * Shows one of three pictures by state and runs its action a short time after a left release. A
 * press sets the pressed state, a release inside marks the button busy and starts the one-shot
 * timer, and the timeout clears both flags before calling the action. shownImage() turns the
 * disabled and pressed flags into a picture, which paintEvent() draws centred and, if asked,
 * mirrored or scaled.
 */
#include "widgets/share/image_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/share/image_painting.h"

namespace fluzz {

ImageButton::ImageButton(QString normal, QString pressed, std::function<void()> onTap, QString disabledImage,
                         bool disabled, QWidget* parent)
    : QWidget(parent),
      _normal(std::move(normal)),
      _pressed_(std::move(pressed)),
      _disabledImage(std::move(disabledImage)),
      _onTap(std::move(onTap)),
      _disabled(disabled) {
  _fire.setSingleShot(true);
  _fire.setInterval(kFireDelayMs);
  connect(&_fire, &QTimer::timeout, this, [this] {
    // A button that left the screen meanwhile does not fire; it is ready again when it returns.
    const bool onScreen = isVisible();
    // Both flags are cleared before the action runs, so the action finds the button ready for
    // another tap.
    setPressed(false);
    _busy = false;
    if (onScreen && _onTap) _onTap();
  });
  setCursor(Qt::PointingHandCursor);
}

void ImageButton::setDisabled(bool disabled) {
  if (_disabled == disabled) return;
  _disabled = disabled;
  update();
}

QString ImageButton::shownImage() const {
  // Disabled is tested first and falls back to the normal picture when it has none of its own, so
  // a button disabled in mid-press never shows the pressed one.
  if (_disabled && !_disabledImage.isEmpty()) return _disabledImage;
  if (!_disabled && _pressed) return _pressed_;
  return _normal;
}

QSize ImageButton::sizeHint() const {
  const QPixmap normal = cachedPixmap(_normal);
  // The 48 × 48 fallback keeps a place in layouts for a button whose picture cannot be loaded.
  return normal.isNull() ? QSize(48, 48) : normal.deviceIndependentSize().toSize();
}

void ImageButton::setPressed(bool pressed) {
  if (_pressed == pressed) return;
  _pressed = pressed;
  update();
}

void ImageButton::setMirrored(bool mirrored) {
  _mirrored = mirrored;
  update();
}

void ImageButton::setPressedScale(double scale) {
  _pressedScale = scale;
  update();
}

void ImageButton::paintEvent(QPaintEvent*) {
  const QPixmap pixmap = cachedPixmap(shownImage());
  if (pixmap.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (_mirrored) {
    // The painter applies the later transform first: x is negated, then moved right by the width,
    // so in a 100 px wide box x = 10 lands at 90.
    p.translate(width(), 0);
    p.scale(-1, 1);
  }
  if (_pressed && !_disabled && _pressedScale != 1.0) {
    // Moving the origin to the centre and back keeps the centre fixed: at a scale of 0.9 in a 100
    // px box, the edges 0 and 100 land at 5 and 95.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(_pressedScale, _pressedScale);
    p.translate(-width() / 2.0, -height() / 2.0);
  }
  // Centred at its own size, shrunk to fit when the box is smaller.
  const QSize size = pixmap.deviceIndependentSize().toSize();
  if (size.width() <= width() && size.height() <= height()) {
    p.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, pixmap);
  } else {
    drawContain(p, rect(), pixmap);
  }
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || _disabled) return;
  setPressed(true);
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || _disabled) return;
  if (!rect().contains(event->position().toPoint())) {
    // Released off the button: the press is cancelled.
    if (!_busy) setPressed(false);
    return;
  }
  // Returning here leaves the running timer alone, so the delay counts from the first release.
  if (_busy) return;
  _busy = true;
  _fire.start();
}

}  // namespace fluzz
