#include "widgets/share/text_field_widget.h"

#include <QPalette>

#include "widgets/share/text_styles.h"

namespace fluzz {

TextFieldWidget::TextFieldWidget(const QString& hint, bool obscured, QWidget* parent) : QLineEdit(parent) {
  setPlaceholderText(hint);
  setAlignment(Qt::AlignCenter);
  setFont(pixelFont(16));
  setFrame(false);
  if (obscured) setEchoMode(QLineEdit::Password);
  // The outline and fill stay the same focused, unfocused and disabled.
  setStyleSheet(QStringLiteral(
      "QLineEdit { background: #383732; color: #fcdd03; border: 4px solid #ffffff; border-radius: 4px;"
      " padding: 0 8px; selection-background-color: #7a6a10; lineedit-password-character: 8226; }"));
  QPalette palette = this->palette();
  palette.setColor(QPalette::PlaceholderText, QColor(0xfc, 0xdd, 0x03));
  palette.setColor(QPalette::Text, QColor(0xfc, 0xdd, 0x03));
  setPalette(palette);
}

}  // namespace fluzz
