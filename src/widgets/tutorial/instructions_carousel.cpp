/*
 * Draws the manual pages as one horizontal strip and shows the part at _scroll, a fractional page
 * position. _page is the chosen page and changes at once, while _scroll follows it through the
 * slide animation or is moved directly by a drag. Arrow taps and finished drags both end in
 * setCurrentPage, which restarts the slide and updates the arrows. A settings listener switches
 * the pictures' language without changing the page.
 */
#include "widgets/tutorial/instructions_carousel.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "service/app_settings.h"
#include "utils/singleton.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/picture_button.h"
#include "widgets/share/text_styles.h"

namespace fluzz {

namespace {
const QString kArrowActive = QStringLiteral("assets/images/btn_arrow_ye.png");
const QString kArrowEnd = QStringLiteral("assets/images/btn_arrow_gy.png");
const QColor kDotColor(0xC8, 0xC8, 0xC8);
const QColor kCurrentDotColor(0xF5, 0xA6, 0x23);
const QColor kVersionColor(0x5A, 0x5A, 0x5A);
// A swipe of at least this share of the page's width turns the page.
constexpr double kSwipeShare = 0.15;
}  // namespace

InstructionsCarousel::InstructionsCarousel(QWidget* parent)
    : InstructionsCarousel(Singleton::getInstance<AppSettings>(), parent) {}

InstructionsCarousel::InstructionsCarousel(AppSettings& appSettings, QWidget* parent)
    : QWidget(parent), _appSettings(appSettings), _lang(appSettings.lang()) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setContentsMargins(kFrameInset, kFrameInset, kFrameInset, kFrameInset);
  _slide.setDuration(kSlideMs);
  _slide.setEasingCurve(QEasingCurve::OutCubic);
  connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _scroll = v.toDouble();
    update();
  });
  _left = new PictureButton(kArrowActive, QSize(kArrowSize, kArrowSize), {}, this);
  _left->setMirrored(true);
  _right = new PictureButton(kArrowActive, QSize(kArrowSize, kArrowSize), {}, this);
  // The pictures follow the language at once.
  _settingsSubscription = _appSettings.addListener([this] {
    if (_appSettings.lang() == _lang) return;
    _lang = _appSettings.lang();
    update();
  });
  refreshArrows();
}

QStringList InstructionsCarousel::pagePictures(const QString& lang) {
  const QString suffix = lang == QLatin1String("en") ? QStringLiteral("en.png") : QStringLiteral("zh-tw.png");
  return {
      QStringLiteral("assets/images/img_manual_01_") + suffix,
      QStringLiteral("assets/images/pc_img_manual_02_") + suffix,
      QStringLiteral("assets/images/img_manual_03_") + suffix,
      QStringLiteral("assets/images/img_manual_04_") + suffix,
  };
}

QString InstructionsCarousel::versionText(const QString& version) {
  if (version.isEmpty()) return QStringLiteral("N/A");
  // "2.5.1" gives "V.2"; a version without a dot is kept whole.
  return QStringLiteral("V.") + version.section(QLatin1Char('.'), 0, 0);
}

void InstructionsCarousel::setCurrentPage(int page) {
  // A drag that catches the slide towards the last page can ask for page 4, which becomes 3 here.
  page = std::clamp(page, 0, kPageCount - 1);
  _page = page;
  // Starting a running animation does nothing, so it is stopped first. The new slide begins at the
  // present scroll rather than at the old page, so the picture does not jump.
  _slide.stop();
  _slide.setStartValue(_scroll);
  _slide.setEndValue(static_cast<double>(page));
  _slide.start();
  refreshArrows();
}

// Must run after each change of _page, so that an arrow's picture and its tap handler agree. At
// either end the handler is removed along with the active picture.
void InstructionsCarousel::refreshArrows() {
  const bool hasPrevious = _page > 0;
  const bool hasNext = _page < kPageCount - 1;
  _left->setPicture(hasPrevious ? kArrowActive : kArrowEnd);
  _left->setOnTap(hasPrevious ? std::function<void()>([this] { setCurrentPage(_page - 1); }) : nullptr);
  _right->setPicture(hasNext ? kArrowActive : kArrowEnd);
  _right->setOnTap(hasNext ? std::function<void()>([this] { setCurrentPage(_page + 1); }) : nullptr);
}

QRect InstructionsCarousel::pageArea() const {
  const QRect inner = contentsRect();
  // The height stops at zero when the widget is too short for the footer.
  return QRect(inner.topLeft(), QSize(inner.width(), std::max(0, inner.height() - kFooterHeight)));
}

void InstructionsCarousel::resizeEvent(QResizeEvent*) {
  const QRect inner = contentsRect();
  _left->move(inner.left(), inner.top() + kArrowTop);
  // QRect::right() is the last pixel inside, so the + 1 puts the arrow flush with the contents'
  // edge.
  _right->move(inner.right() + 1 - kArrowSize, inner.top() + kArrowTop);
}

void InstructionsCarousel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect area = pageArea();
  const QStringList pages = pictures();
  p.save();
  p.setClipRect(area);
  for (int i = 0; i < pages.size(); ++i) {
    // With _scroll at 1.25 and an area 400 px wide, page 1 lies at -100 and page 2 at 300; pages 0
    // (-500) and 3 (700) are out of sight and skipped.
    const double x = (i - _scroll) * area.width();
    if (x <= -area.width() || x >= area.width()) continue;
    // The picture fits between the arrows, lifted by 20.
    const QRectF target = QRectF(area).translated(x, -kPictureLift).adjusted(kArrowSize, 0, -kArrowSize, 0);
    drawContain(p, target, cachedPixmap(pages.at(i)));
  }
  // Lifts the clip, as the footer lies below the page area.
  p.restore();

  const QRect footer(area.left(), area.bottom() + 1, area.width(), kFooterHeight);
  // Four dots and three gaps: 4 × 9 + 3 × 6 = 54 px.
  const int dotsWidth = kPageCount * kDotSize + (kPageCount - 1) * kDotGap;
  int x = footer.left() + (footer.width() - dotsWidth) / 2;
  const int y = footer.center().y() - kDotSize / 2;
  p.setPen(Qt::NoPen);
  for (int i = 0; i < kPageCount; ++i) {
    // The highlight follows _page, so it moves when a slide starts and stays put during a drag.
    p.setBrush(i == _page ? kCurrentDotColor : kDotColor);
    p.drawEllipse(QRect(x, y, kDotSize, kDotSize));
    x += kDotSize + kDotGap;
  }
  p.setPen(kVersionColor);
  p.setFont(pixelFont(20, QFont::Bold));
  p.drawText(footer.adjusted(0, 0, -kArrowSize / 2, 0), Qt::AlignRight | Qt::AlignVCenter,
             versionText(QCoreApplication::applicationVersion()));
}

void InstructionsCarousel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  _dragging = true;
  // A slide left running would keep overwriting the scroll that the drag sets.
  _slide.stop();
  _dragStartX = event->position().x();
  _dragStartScroll = _scroll;
}

void InstructionsCarousel::mouseMoveEvent(QMouseEvent* event) {
  if (!_dragging || width() <= 0) return;
  const double moved = (event->position().x() - _dragStartX) / width();
  // Dragging left raises the scroll: 200 px on a widget 800 px wide adds 0.25 pages. The clamp
  // stops the strip at the first and last page.
  _scroll = std::clamp(_dragStartScroll - moved, 0.0, static_cast<double>(kPageCount - 1));
  update();
}

void InstructionsCarousel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!_dragging) return;
  _dragging = false;
  // Counted from the scroll at the press, so a drag of 0.25 pages turns one page and one of 0.1
  // turns none. A longer drag still turns just one.
  const double moved = _scroll - _dragStartScroll;
  int target = _page;
  if (moved > kSwipeShare)
    target = _page + 1;
  else if (moved < -kSwipeShare)
    target = _page - 1;
  // Called even when the page stays the same, because the slide brings a short drag back into
  // place.
  setCurrentPage(target);
}

}  // namespace fluzz
