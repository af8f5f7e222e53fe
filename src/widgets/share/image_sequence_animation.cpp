/*
 * Plays a list of pictures by turning an animation value from 0 to 1 into an index. Each value
 * goes through setValue and frameFor, which ask for a repaint when the index changes; paintEvent
 * then takes that picture from the shared pixmap cache and draws it to cover the scaled box. Show
 * and hide events start, pause and resume the clock. The subclasses supply picture names, duration
 * and repetition.
 */
#include "widgets/share/image_sequence_animation.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "widgets/share/image_painting.h"

namespace fluzz {

ImageSequenceAnimation::ImageSequenceAnimation(int durationMs, QStringList images, bool repeat,
                                               QWidget* parent)
    : QWidget(parent), _images(std::move(images)), _repeat(repeat) {
  _animation.setStartValue(0.0);
  _animation.setEndValue(1.0);
  _animation.setDuration(durationMs);
  // A loop count of -1 runs without end, so the finished handler below, which blanks the widget,
  // concerns a sequence played once.
  _animation.setLoopCount(repeat ? -1 : 1);
  connect(&_animation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { setValue(v.toDouble()); });
  connect(&_animation, &QVariantAnimation::finished, this, [this] {
    _finished = true;
    update(paintRect());
  });
}

// Rounds to the nearest index, so the first and last pictures get half the time of the others.
// With 8 pictures, 0.07 gives 0.49 and picture 0, 0.08 gives 0.56 and picture 1, and picture 7
// begins near 0.93.
int ImageSequenceAnimation::frameFor(double value, int count) {
  if (count <= 0) return 0;
  return std::clamp(static_cast<int>(std::lround(value * (count - 1))), 0, count - 1);
}

void ImageSequenceAnimation::setValue(double value) {
  const int frame = frameFor(value, static_cast<int>(_images.size()));
  if (frame == _frame) return;
  _frame = frame;
  update(paintRect());
}

void ImageSequenceAnimation::setPaintScale(double scale) {
  _paintScale = scale;
  // The whole widget, since after shrinking the old picture reaches beyond the new paintRect().
  update();
}

QRect ImageSequenceAnimation::paintRect() const {
  if (_paintScale == 1.0) return rect();
  const QSizeF size = QSizeF(width(), height()) * _paintScale;
  const QRectF r(width() / 2.0 - size.width() / 2, height() / 2.0 - size.height() / 2, size.width(),
                 size.height());
  // Rounds outward so that half-covered edge pixels are repainted too: 170 at 0.3 spans 59.5 to
  // 110.5, which becomes 59 to 111.
  return r.toAlignedRect();
}

void ImageSequenceAnimation::paintEvent(QPaintEvent*) {
  if (_finished || _images.isEmpty()) return;
  const QPixmap pixmap = cachedPixmap(_images[_frame]);
  if (pixmap.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF size = QSizeF(width(), height()) * _paintScale;
  drawCover(p,
            QRectF(width() / 2.0 - size.width() / 2, height() / 2.0 - size.height() / 2, size.width(),
                   size.height()),
            pixmap);
}

void ImageSequenceAnimation::showEvent(QShowEvent*) {
  if (_finished) return;
  if (_animation.state() == QAbstractAnimation::Paused) {
    // Goes on from the picture where hideEvent paused; start() would begin again at the first.
    _animation.resume();
  } else if (_animation.state() == QAbstractAnimation::Stopped) {
    _animation.start();
  }
}

void ImageSequenceAnimation::hideEvent(QHideEvent*) {
  if (_animation.state() == QAbstractAnimation::Running) _animation.pause();
}

QStringList BigGachaAnimation::frames() {
  return numberedFrames(QStringLiteral("assets/images/big_gacha/efx_fluzz_get_03_start_"), 0, 7, 2);
}

QStringList SmallGachaAnimation::frames() {
  return numberedFrames(QStringLiteral("assets/images/small_gacha/icon_fluzz_get_03_"), 0, 8, 1);
}

QStringList RequestLoading::frames() {
  return numberedFrames(QStringLiteral("assets/images/efx_loading_"), 0, 7, 1);
}

QStringList loadingFilmFrames() {
  return numberedFrames(QStringLiteral("assets/images/fluzz_loading/game_loading"), 1, 51, 4);
}

BigGachaAnimation::BigGachaAnimation(QWidget* parent)
    : ImageSequenceAnimation(1500, frames(), true, parent) {}

SmallGachaAnimation::SmallGachaAnimation(QWidget* parent)
    : ImageSequenceAnimation(1000, frames(), true, parent) {}

RequestLoading::RequestLoading(QWidget* parent) : ImageSequenceAnimation(2000, frames(), true, parent) {
  setFixedSize(kBox, kBox);
}

}  // namespace fluzz
