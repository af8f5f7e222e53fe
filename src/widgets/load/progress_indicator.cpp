/*
 * Draws the bar from a single endless animation whose value, 0 to 1, is the filled share of the
 * width; showing and hiding the widget run and pause it, so a hidden bar asks for no repaints.
 */
#include "widgets/load/progress_indicator.h"

#include <QPainter>
#include <QPainterPath>

namespace fluzz {

namespace {
const QColor kTrack(0xEF, 0xE3, 0xD3);
const QColor kFill(0xAD, 0x86, 0x5F);
}  // namespace

ProgressIndicator::ProgressIndicator(QWidget* parent) : QWidget(parent) {
  setFixedHeight(10);
  setAccessibleName(QStringLiteral("Linear progress indicator"));
  _animation.setStartValue(0.0);
  _animation.setEndValue(1.0);
  _animation.setDuration(kCycleMs);
  _animation.setLoopCount(-1);
  connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _value = v.toDouble();
    update();
  });
}

void ProgressIndicator::showEvent(QShowEvent*) {
  if (_animation.state() == QAbstractAnimation::Paused) {
    // Resuming keeps the place in the cycle, where a start would jump back to empty.
    _animation.resume();
  } else {
    _animation.start();
  }
}

void ProgressIndicator::hideEvent(QHideEvent*) {
  _animation.pause();
}

void ProgressIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 5, 5);
  // The clip rounds track and fill alike; at 300 px and 0.5 the fill is 150 px.
  p.setClipPath(clip);
  p.fillRect(rect(), kTrack);
  p.fillRect(QRectF(0, 0, width() * _value, height()), kFill);
}

}  // namespace fluzz
