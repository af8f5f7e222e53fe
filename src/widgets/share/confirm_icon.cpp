/*
 * Shows a picture as a button that changes size after a tap. A tap runs the action, animates to
 * the tapped size and starts a timer; when that fires, the icon returns to its rest size and
 * accepts taps again.
 */
#include "widgets/share/confirm_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "widgets/share/image_painting.h"

namespace fluzz {

ConfirmIcon::ConfirmIcon(std::function<void()> onTap, QString image, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)), _image(std::move(image)) {
  setFixedSize(kTappedSize, kTappedSize);
  setCursor(Qt::PointingHandCursor);
  _sizeAnimation.setDuration(kBusyMs);
  connect(&_sizeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _drawnSize = v.toDouble();
    update();
  });
  _settle.setSingleShot(true);
  _settle.setInterval(kBusyMs);
  connect(&_settle, &QTimer::timeout, this, [this] {
    setSize(kRestSize);
    _busy = false;
  });
}

void ConfirmIcon::setSize(int size) {
  _targetSize = size;
  _sizeAnimation.stop();
  // Starts from the size drawn now, so a change in mid-animation continues without a jump.
  _sizeAnimation.setStartValue(_drawnSize);
  _sizeAnimation.setEndValue(static_cast<double>(size));
  _sizeAnimation.start();
}

void ConfirmIcon::tap() {
  if (_busy) return;
  // Set before the action, so a tap arriving while it runs is ignored.
  _busy = true;
  // The action may close the dialog and with it this icon: everything after it checks.
  QPointer<ConfirmIcon> self(this);
  if (_onTap) _onTap();
  if (!self) return;
  setSize(kTappedSize);
  _settle.start();
}

void ConfirmIcon::paintEvent(QPaintEvent*) {
  const QPixmap pixmap = cachedPixmap(_image);
  if (pixmap.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = _drawnSize;
  // Centred in the fixed widget: a size 20 below the widget's leaves 10 on each side.
  const QRectF box((width() - s) / 2, (height() - s) / 2, s, s);
  QPainterPath clip;
  clip.addRoundedRect(box, 50, 50);
  p.setClipPath(clip);
  drawContain(p, box, pixmap);
}

void ConfirmIcon::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void ConfirmIcon::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

}  // namespace fluzz
