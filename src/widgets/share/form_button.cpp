/*
 * Paints a label over a rounded, optionally filtered picture and runs a stored action on a left
 * release inside the box. The label and filter setters repaint only on a real change, and whether
 * an action is set decides both the cursor and what a release does.
 */
#include "widgets/share/form_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace fluzz {

FormButton::FormButton(QString label, std::function<void()> onTap, std::optional<ColorFilter> filter,
                       int width, int height, QString background, int fontSize, QWidget* parent)
    : QWidget(parent),
      _label(std::move(label)),
      _filter(std::move(filter)),
      _background(std::move(background)),
      _fontSize(fontSize) {
  setFixedSize(width, height);
  // Goes through the setter so that the cursor matches the action from the start.
  setOnTap(std::move(onTap));
}

void FormButton::setOnTap(std::function<void()> onTap) {
  _onTap = std::move(onTap);
  setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void FormButton::setColorFilter(std::optional<ColorFilter> filter) {
  if (_filter == filter) return;
  _filter = std::move(filter);
  update();
}

void FormButton::setLabel(const QString& label) {
  if (_label == label) return;
  _label = label;
  update();
}

void FormButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 35, 35);
  // The clip must be set before the picture is drawn, as it is what rounds the corners.
  p.setClipPath(clip);
  const QPixmap background = filteredPixmap(_background, _filter);
  if (!background.isNull()) p.drawPixmap(rect(), background);
  QFont font = p.font();
  font.setPixelSize(_fontSize);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, _label);
}

void FormButton::mousePressEvent(QMouseEvent* event) {
  // An accepted press makes Qt send the matching release here too, even when the pointer has left
  // the button; the bounds test there turns such a release into a cancel.
  event->accept();
}

void FormButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && _onTap && rect().contains(event->position().toPoint())) {
    auto onTap = _onTap;  // the action may replace it or remove this button
    onTap();
  }
}

}  // namespace fluzz
