/*
 * Plays the splash as a small state machine driven by one fade animation. Showing the view starts
 * the fade, and each time it finishes, fadeFinished() picks the next step: fade out, go on to the
 * partner logos, or hand over to the next screen. A second animation blends the two phases, and
 * both only store a value and ask for a repaint, so paintEvent() works out the picture from
 * _phase, _opacity and _switch.
 */
#include "widgets/logo/logo_view.h"

#include <QPainter>

#include "utils/log.h"
#include "widgets/load/loading_view.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/navigator.h"

namespace fluzz {

namespace {
const QString kMakerLogo = QStringLiteral("assets/images/logo_Install_tanse.png");
const QString kPartnerLogos[3] = {QStringLiteral("assets/images/logo_Install_vela.png"),
                                  QStringLiteral("assets/images/logo_Install_mossy.png"),
                                  QStringLiteral("assets/images/logo_Install_orbit.png")};
constexpr int kSideSpace = 50;
}  // namespace

LogoView::LogoView(std::function<QWidget*()> next, QWidget* parent)
    : QWidget(parent), _next(std::move(next)) {
  if (!_next) _next = [] { return new LoadingView; };
  _fade.setStartValue(0.0);
  _fade.setEndValue(1.0);
  _fade.setDuration(kFadeMs);
  connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _opacity = v.toDouble();
    update();
  });
  connect(&_fade, &QVariantAnimation::finished, this, &LogoView::fadeFinished);
  _switchAnimation.setStartValue(0.0);
  _switchAnimation.setEndValue(1.0);
  _switchAnimation.setDuration(kSwitchMs);
  connect(&_switchAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _switch = v.toDouble();
    update();
  });
}

// A view that is hidden and shown again must not start the sequence over.
void LogoView::showEvent(QShowEvent*) {
  if (_started) return;
  _started = true;
  _fade.setDirection(QAbstractAnimation::Forward);
  _fade.start();
}

// Runs at the end of each fade, in either direction: phase 0 in, phase 0 out, phase 1 in, phase 1
// out, then the next screen. Four fades of 750 ms make 3 s.
void LogoView::fadeFinished() {
  if (_fade.direction() == QAbstractAnimation::Forward) {
    _fade.setDirection(QAbstractAnimation::Backward);
    _fade.start();
    return;
  }
  if (_phase == 0) {
    _phase = 1;
    // _switch has been 1 through phase 0. Without the reset, a repaint before the animation's
    // first change would show the new phase at full weight.
    _switch = 0;
    _switchAnimation.start();
    _fade.setDirection(QAbstractAnimation::Forward);
    _fade.start();
    return;
  }
  if (_leaving) return;
  _leaving = true;
  // The next screen is built only when there is a navigator to receive it.
  if (Navigator* navigator = Navigator::of(this)) navigator->replace(_next());
}

std::vector<QRect> LogoView::partnerRects(QSize size, QSize picture) {
  // Evenly spaced: equal gaps before, between and after the three, inside 50 px on each side.
  const int available = size.width() - 2 * kSideSpace;
  // The side is the largest square that fits. For a view of 800 × 600 and pictures of 200 × 200,
  // 700 px are available, the side is 200 and the gap (700 - 600) / 4 = 25, so the pictures start
  // at x = 75, 300 and 525.
  int side = std::min({picture.width(), picture.height(), available / 3, size.height()});
  // A view narrower than 100 px makes the available width negative; the side then becomes 0.
  side = std::max(side, 0);
  const int gap = (available - 3 * side) / 4;
  std::vector<QRect> rects;
  for (int i = 0; i < 3; ++i) {
    rects.emplace_back(kSideSpace + gap + i * (side + gap), (size.height() - side) / 2, side, side);
  }
  return rects;
}

void LogoView::paintPhase(QPainter& p, int phase) {
  if (phase == 0) {
    const QPixmap logo = cachedPixmap(kMakerLogo);
    if (logo.isNull()) return;
    // Centred at its own size, shrunk to fit a smaller window.
    QSize size = logo.deviceIndependentSize().toSize();
    if (size.width() > width() || size.height() > height()) size.scale(this->size(), Qt::KeepAspectRatio);
    p.drawPixmap(
        QRect((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()),
        logo);
    return;
  }
  // The first logo's size sets the box for all three; 200 × 200 stands in when it cannot be
  // loaded.
  const QPixmap first = cachedPixmap(kPartnerLogos[0]);
  const auto rects =
      partnerRects(size(), first.isNull() ? QSize(200, 200) : first.deviceIndependentSize().toSize());
  for (int i = 0; i < 3; ++i) drawContain(p, rects[i], cachedPixmap(kPartnerLogos[i]));
}

void LogoView::paintEvent(QPaintEvent*) {
  if (!_firstFrameReported) {
    // One console line, so start-up time can be measured from outside.
    _firstFrameReported = true;
    logConsole(QStringLiteral("LogoView first frame"));
  }
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The fade-in of phase 1 runs during the cross-fade, so both factors multiply. After 150 ms the
  // fade is at 0.2 and the switch at 0.5, and each phase is drawn at 0.1.
  if (_phase == 1 && _switch < 1) {
    p.setOpacity(_opacity * (1 - _switch));
    paintPhase(p, 0);
  }
  p.setOpacity(_opacity * (_phase == 1 ? _switch : 1.0));
  paintPhase(p, _phase);
}

}  // namespace fluzz
