/*
 * Draws a picture above a rounded card and keeps the whole widget positioned inside its parent.
 * The constructor fixes the size from the picture and the card, and lays the text label over the
 * area where paintEvent() draws the card. placement() computes the position, and place() applies
 * it at construction and, through an event filter on the parent, at each parent resize. The filter
 * is installed only on the parent given to the constructor.
 */
#include "widgets/share/fluzz_tips.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include "widgets/share/image_painting.h"
#include "widgets/share/text_styles.h"

namespace fluzz {

FluzzTips::FluzzTips(QMap<QString, double> position, QString avatar, QString text, QWidget* parent)
    : QWidget(parent),
      _position(std::move(position)),
      _avatar(std::move(avatar)),
      _text(new QLabel(text, this)) {
  const QPixmap picture = cachedPixmap(_avatar);
  // A picture that cannot be loaded counts as 0 × 0, which leaves a plain 450 × 170 card; a 120 ×
  // 200 picture makes the widget 450 × 370.
  const QSize pictureSize = picture.isNull() ? QSize(0, 0) : picture.deviceIndependentSize().toSize();
  _avatarHeight = pictureSize.height();
  const int width = std::max(kCardWidth, pictureSize.width());
  setFixedSize(width, _avatarHeight + kCardHeight);
  _text->setWordWrap(true);
  _text->setFont(pixelFont(25, QFont::Bold));
  _text->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
  _text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The label sits 20 px inside the card on every side: under a 500 px wide picture it starts at x
  // = 45 and measures 410 × 130.
  _text->setGeometry((width - kCardWidth) / 2 + 20, _avatarHeight + 20, kCardWidth - 40, kCardHeight - 40);
  if (parent) {
    parent->installEventFilter(this);
    place();
  }
}

QString FluzzTips::text() const {
  return _text->text();
}

QRect FluzzTips::placement(QSize parentSize) const {
  const auto value = [&](const char* key) { return _position.value(QLatin1String(key)); };
  const bool hasLeft = _position.contains(QStringLiteral("left"));
  const bool hasRight = _position.contains(QStringLiteral("right"));
  const bool hasTop = _position.contains(QStringLiteral("top"));
  const bool hasBottom = _position.contains(QStringLiteral("bottom"));
  int x = 0, y = 0;
  // Left wins over right and top over bottom; with neither of a pair the coordinate stays 0. A
  // "right" of 30 in a 1280 px wide parent puts a 450 px wide widget at x = 800.
  if (hasLeft) {
    x = qRound(value("left"));
  } else if (hasRight) {
    x = parentSize.width() - width() - qRound(value("right"));
  }
  if (hasTop) {
    y = qRound(value("top"));
  } else if (hasBottom) {
    y = parentSize.height() - height() - qRound(value("bottom"));
  }
  return QRect(QPoint(x, y), size());
}

void FluzzTips::place() {
  if (parentWidget()) setGeometry(placement(parentWidget()->size()));
}

bool FluzzTips::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  // The resize is only observed; returning true here would keep it from the parent.
  return QWidget::eventFilter(watched, event);
}

void FluzzTips::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPixmap picture = cachedPixmap(_avatar);
  if (!picture.isNull())
    p.drawPixmap((width() - picture.deviceIndependentSize().toSize().width()) / 2, 0, picture);
  // The 5 px pen straddles the outline, so the rectangle is inset by 2.5 px to keep the whole
  // border within the card.
  const QRectF card((width() - kCardWidth) / 2.0 + 2.5, _avatarHeight + 2.5, kCardWidth - 5, kCardHeight - 5);
  p.setPen(QPen(QColor(0x61, 0x61, 0x61), 5));
  p.setBrush(Qt::white);
  p.drawRoundedRect(card, 20, 20);
}

}  // namespace fluzz
