#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace fluzz {

// The final screen of a failed start: on white, a 600 × 410 dialog frame with the message and
// one confirm button, which runs `onConfirm` (the host ends the process with code 0).
class InitErrorView : public QWidget {
  Q_OBJECT
 public:
  InitErrorView(const QString& message, std::function<void()> onConfirm, QWidget* parent = nullptr);

  QString message() const;
  QPushButton* confirmButton() const { return _confirm; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QRect dialogRect() const;

  QPixmap _background;
  QLabel* _text;
  QPushButton* _confirm;
};

}  // namespace fluzz
