#pragma once

// The pet-name tooltip of the open book: one line of bold text on a stretchable speech-bubble
// picture, at least 70 wide. It never takes the pointer.

#include <QWidget>

namespace fluzz {

class FluzzNameTooltip : public QWidget {
 public:
  static constexpr QSize kReferenceSize{64, 56};
  static constexpr int kHeight = 50;
  static constexpr int kMinWidth = 70;

  explicit FluzzNameTooltip(QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return _text; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _text;
};

}  // namespace fluzz
