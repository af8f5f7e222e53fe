/*
 * Runs one linear progress value between 0 and 1 and derives opacity and scale from it through
 * separate curves. Both directions go through run(), which starts from the current value, so
 * turning round half-way causes no jump.
 */
#include "widgets/draggable_book/book_animation.h"

#include <QEasingCurve>
#include <QPointF>
#include <algorithm>
#include <cmath>

namespace fluzz {

BookAnimation::BookAnimation(QObject* parent) : QObject(parent) {
  _animation.setEasingCurve(QEasingCurve::Linear);
  connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _value = v.toDouble();
    emit valueChanged();
  });
  // The last value tells which end was reached, since the animation itself does not record a
  // direction.
  connect(&_animation, &QVariantAnimation::finished, this,
          [this] { setStatus(_value >= 1.0 ? Status::completed : Status::dismissed); });
}

void BookAnimation::run(double target) {
  _animation.stop();
  // The rest of the way at the full speed: a reversal half-way takes half the time.
  const int ms = static_cast<int>(std::lround(std::abs(target - _value) * kDurationMs));
  // A distance under 1/600 rounds to 0 ms. The end value and the resting status are then reported
  // at once, without starting the timer.
  if (ms == 0) {
    _value = target;
    emit valueChanged();
    setStatus(target >= 1.0 ? Status::completed : Status::dismissed);
    return;
  }
  setStatus(target >= 1.0 ? Status::forward : Status::reverse);
  _animation.setStartValue(_value);
  _animation.setEndValue(target);
  _animation.setDuration(ms);
  _animation.start();
}

void BookAnimation::forward() {
  run(1.0);
}
void BookAnimation::reverse() {
  run(0.0);
}

void BookAnimation::finish() {
  // Jumping to the end stops the animation and emits finished(), so listeners see the same last
  // value and status as after a full run.
  if (_animation.state() == QAbstractAnimation::Running) _animation.setCurrentTime(_animation.duration());
}

void BookAnimation::setStatus(Status status) {
  if (_status == status) return;
  _status = status;
  emit statusChanged(status);
}

namespace {
QEasingCurve cubic(QPointF c1, QPointF c2) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // The curve starts at (0, 0) implicitly and has to end at (1, 1) to cover the whole progress
  // range.
  curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
  return curve;
}
}  // namespace

double BookAnimation::opacity() const {
  static const QEasingCurve easeIn = cubic({0.42, 0.0}, {1.0, 1.0});
  return std::clamp(easeIn.valueForProgress(_value), 0.0, 1.0);
}

double BookAnimation::scale() const {
  // Ease in and out with an overshoot past both ends; below 0 it would mirror the book.
  static const QEasingCurve easeInOutBack = cubic({0.68, -0.55}, {0.265, 1.55});
  return std::max(0.0, easeInOutBack.valueForProgress(_value));
}

}  // namespace fluzz
