#pragma once

#include <QLineEdit>

namespace fluzz {

// The text field of the sign-in screens: filled dark (0xFF383732) with a white 4 px outline in
// every state, text and hint in yellow (0xFFFCDD03) at 16 px, centred, one line; optionally
// obscured with "•".
class TextFieldWidget : public QLineEdit {
  Q_OBJECT
 public:
  explicit TextFieldWidget(const QString& hint = {}, bool obscured = false, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace fluzz
