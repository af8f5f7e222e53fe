/*
 * Sizes a speech bubble to its text and paints it: setText() measures with the same font that
 * paintEvent() draws with, so the two must stay in step.
 */
#include "widgets/open_book/fluzz_name_tooltip.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "widgets/share/image_painting.h"
#include "widgets/share/text_styles.h"

namespace fluzz {

namespace {
const QString kBackground = QStringLiteral("assets/images/tips_name_01.png");
// The picture's centre slice runs from (42, 14) to (50, 22) of its 64 × 56.
const QMargins kSlices{42, 14, 64 - 50, 56 - 22};
constexpr int kSidePadding = 10;
constexpr int kBottomPadding = 8;
QFont tooltipFont() {
  return pixelFont(14, QFont::Bold);
}
}  // namespace

FluzzNameTooltip::FluzzNameTooltip(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(kMinWidth, kHeight);
}

void FluzzNameTooltip::setText(const QString& text) {
  _text = text;
  const int textWidth = QFontMetrics(tooltipFont()).horizontalAdvance(text);
  // A text 30 px wide needs 50 and gets the minimum of 70; one of 100 px gets 120. The height
  // never changes.
  setFixedSize(std::max(textWidth + 2 * kSidePadding, kMinWidth), kHeight);
  update();
}

void FluzzNameTooltip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  drawNineSlice(painter, rect(), cachedPixmap(kBackground), kSlices);
  painter.setFont(tooltipFont());
  painter.setPen(kDialogTextColor);
  // Taking 8 px off the bottom only moves the centre of the text up by 4 px.
  painter.drawText(rect().adjusted(kSidePadding, 0, -kSidePadding, -kBottomPadding), Qt::AlignCenter, _text);
}

}  // namespace fluzz
