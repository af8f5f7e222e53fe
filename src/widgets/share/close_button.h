#pragma once

#include <QWidget>
#include <functional>

namespace fluzz {

// The dialog's close cross (50 × 50): closes the dialog route it is in, then runs `onClose`.
class CloseButton : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSize = 50;
  explicit CloseButton(std::function<void()> onClose = {}, QWidget* parent = nullptr);
  void press();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> _onClose;
};

}  // namespace fluzz
