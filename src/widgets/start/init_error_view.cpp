/*
 * Shows a message and one confirm button on a fixed-size dialog centred in a white widget.
 * Painting and layout both take their geometry from dialogRect, so the frame and the two child
 * widgets stay aligned after a resize. When a picture is null, a drawn frame or a text button
 * takes its place.
 */
#include "widgets/start/init_error_view.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "widgets/share/image_painting.h"

namespace fluzz {

namespace {
constexpr int kDialogWidth = 600;
constexpr int kDialogHeight = 410;
}  // namespace

InitErrorView::InitErrorView(const QString& message, std::function<void()> onConfirm, QWidget* parent)
    : QWidget(parent),
      _background(cachedPixmap(QStringLiteral("assets/images/ui_pop_tooltip_03.png"))),
      _text(new QLabel(message, this)),
      _confirm(new QPushButton(this)) {
  _text->setAlignment(Qt::AlignCenter);
  _text->setWordWrap(true);
  QFont font = _text->font();
  font.setPixelSize(22);
  font.setBold(true);
  _text->setFont(font);
  _text->setStyleSheet(QStringLiteral("color: #6b4a3a;"));

  const QPixmap icon = cachedPixmap(QStringLiteral("assets/images/btn_confirm_ye.png"));
  if (!icon.isNull()) {
    // Logical size: the picture may be the one at twice the resolution.
    const QSize size = icon.deviceIndependentSize().toSize();
    _confirm->setIcon(icon);
    _confirm->setIconSize(size);
    _confirm->setFixedSize(size);
    _confirm->setFlat(true);
    _confirm->setStyleSheet(QStringLiteral("border: none;"));
  } else {
    _confirm->setText(QStringLiteral("OK"));
    _confirm->setFixedSize(120, 48);
  }
  _confirm->setCursor(Qt::PointingHandCursor);
  // The connection owns the moved callback; with an empty one a click does nothing.
  connect(_confirm, &QPushButton::clicked, this, [onConfirm = std::move(onConfirm)] {
    if (onConfirm) onConfirm();
  });
}

QString InitErrorView::message() const {
  return _text->text();
}

QRect InitErrorView::dialogRect() const {
  // In a widget smaller than the dialog the offset turns negative and both sides are cut equally:
  // at width 500, x is (500 - 600) / 2 = -50.
  return QRect((width() - kDialogWidth) / 2, (height() - kDialogHeight) / 2, kDialogWidth, kDialogHeight);
}

void InitErrorView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  QRect dialog = dialogRect();
  if (!_background.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(dialog, _background);
  } else {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xe0, 0xb8, 0x90), 4));
    p.setBrush(QColor(0xff, 0xf6, 0xe8));
    p.drawRoundedRect(dialog.adjusted(2, 2, -2, -2), 28, 28);
  }
}

void InitErrorView::resizeEvent(QResizeEvent*) {
  QRect dialog = dialogRect();
  // The text box is 500 × 230, starting 60 px down, which leaves the lowest 120 px of the dialog
  // for the button.
  _text->setGeometry(dialog.x() + 50, dialog.y() + 60, dialog.width() - 100, dialog.height() - 180);
  _confirm->move(dialog.center().x() - _confirm->width() / 2, dialog.bottom() - 40 - _confirm->height());
}

}  // namespace fluzz
