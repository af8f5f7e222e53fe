/*
 * Loads its pictures once in the constructor, then a timer steps through them in a circle while
 * paintEvent stretches the current one over a fixed square.
 */
#include "widgets/share/request_loading.h"

#include <QPainter>

#include "utils/asset_path.h"

namespace fluzz {

RequestLoading::RequestLoading(double scale, QWidget* parent) : QWidget(parent), _scale(scale) {
  for (int i = 0; i < kFrameCount; ++i) {
    _frames.emplace_back(assetPath(QStringLiteral("assets/images/efx_loading_%1.png").arg(i)));
  }
  // The scale sizes the widget itself: 0.3 gives a side of 51.
  int side = qRound(kBox * _scale);
  setFixedSize(side, side);
  connect(&_timer, &QTimer::timeout, this, [this] {
    _frame = (_frame + 1) % kFrameCount;
    update();
  });
  // 2000 / 8 gives 250 ms a frame.
  _timer.start(kLoopMs / kFrameCount);
}

void RequestLoading::paintEvent(QPaintEvent*) {
  const QPixmap& pix = _frames[_frame];
  if (pix.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(rect(), pix);
}

}  // namespace fluzz
