#include "widgets/share/text_field.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "widgets/share/text_styles.h"

namespace fluzz {

namespace {
const QColor kFill(0x38, 0x37, 0x32);
const QColor kInk(0xfc, 0xdd, 0x03);
constexpr int kOutline = 4;
}  // namespace

AllowPatternFilter::AllowPatternFilter(const QString& pattern, QObject* parent)
    : QValidator(parent), _pattern(pattern) {
  Q_ASSERT(_pattern.isValid());
}

QString AllowPatternFilter::filter(const QString& text) const {
  QString kept;
  for (auto it = _pattern.globalMatch(text); it.hasNext();) kept += it.next().captured(0);
  return kept;
}

QValidator::State AllowPatternFilter::validate(QString& input, int& pos) const {
  const QString kept = filter(input);
  if (kept != input) {
    // What was cut lay before the cursor or at it; the cursor stays within the kept text.
    pos = std::min(pos, static_cast<int>(kept.size()));
    input = kept;
  }
  return Acceptable;
}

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
  setTextMargins(kOutline + 6, kOutline, kOutline + 6, kOutline);
}

void TextFieldWidget::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter p(this);
  p.setPen(QPen(Qt::white, kOutline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(rect()).adjusted(kOutline / 2.0, kOutline / 2.0, -kOutline / 2.0, -kOutline / 2.0));
}

}  // namespace fluzz
