/*
 * Builds a centred one-line field coloured through its palette, then strokes a white frame over
 * what the base class painted. The constructor and paintEvent share kOutline, so the text margins
 * and the frame change together.
 */
#include "widgets/share/text_field_widget.h"

#include <QPainter>
#include <QPalette>

#include "widgets/share/text_styles.h"

namespace fluzz {

namespace {
const QColor kFill(0x38, 0x37, 0x32);
const QColor kInk(0xfc, 0xdd, 0x03);
constexpr int kOutline = 4;
}  // namespace

TextFieldWidget::TextFieldWidget(const QString& hint, bool obscured, QWidget* parent) : QLineEdit(parent) {
  setPlaceholderText(hint);
  setAlignment(Qt::AlignCenter);
  setFont(pixelFont(16));
  setFrame(false);
  if (obscured) setEchoMode(QLineEdit::Password);
  // Colours through the palette (a style sheet would hide the hint's colour); the outline is
  // painted over the field, the same focused, unfocused and disabled.
  QPalette palette = this->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, kFill);
    palette.setColor(group, QPalette::Window, kFill);
    palette.setColor(group, QPalette::Text, kInk);
    palette.setColor(group, QPalette::PlaceholderText, kInk);
    palette.setColor(group, QPalette::Highlight, QColor(0x7a, 0x6a, 0x10));
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  setPalette(palette);
  setAutoFillBackground(true);
  // Text stays clear of the outline: 4 + 6 = 10 px at the sides, 4 px above and below.
  setTextMargins(kOutline + 6, kOutline, kOutline + 6, kOutline);
}

void TextFieldWidget::paintEvent(QPaintEvent* event) {
  // The base class paints first, or its background would cover the outline.
  QLineEdit::paintEvent(event);
  QPainter p(this);
  p.setPen(QPen(Qt::white, kOutline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  // A pen is centred on its path, so insetting by half its width keeps all 4 px of the stroke
  // inside the widget.
  p.drawRect(QRectF(rect()).adjusted(kOutline / 2.0, kOutline / 2.0, -kOutline / 2.0, -kOutline / 2.0));
}

}  // namespace fluzz
