#pragma once

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

namespace fluzz {

// An input filter that lets through only what `pattern` matches: the result of an edit is the
// matches in it joined, so with "^(?!0).*$" an edit whose result begins with "0" leaves the
// field empty, and any other edit is kept whole.
class AllowPatternFilter : public QValidator {
  Q_OBJECT
 public:
  explicit AllowPatternFilter(const QString& pattern, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;
  // `text` with only the matched parts left.
  QString filter(const QString& text) const;

 private:
  QRegularExpression _pattern;
};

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
