#pragma once

#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

namespace fluzz {

// The round image button of dialogs. A tap runs the action at once and the icon swells from
// 80 to 100 px, back to 80 after 300 ms; taps meanwhile are ignored. The widget keeps a fixed
// 100 × 100 box so the swelling never moves what is around it.
class ConfirmIcon : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRestSize = 80;
  static constexpr int kTappedSize = 100;
  static constexpr int kBusyMs = 300;

  ConfirmIcon(std::function<void()> onTap, QString image, QWidget* parent = nullptr);

  bool isBusy() const { return _busy; }
  // The icon's target size (80 or 100); the drawn size animates towards it over 300 ms.
  int iconSize() const { return _targetSize; }
  double drawnSize() const { return _drawnSize; }
  // Runs a tap as the pointer would.
  void tap();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void setSize(int size);

  std::function<void()> _onTap;
  QString _image;
  bool _busy = false;
  int _targetSize = kRestSize;
  double _drawnSize = kRestSize;
  QVariantAnimation _sizeAnimation;
  QTimer _settle;
};

}  // namespace fluzz
