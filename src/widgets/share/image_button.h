#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace fluzz {

// The press-image button of the book and its pages: the normal picture, the pressed one while
// the pointer is down, the disabled one when disabled. A tap fires 100 ms after release, and
// only if the button is still on screen then; releases during that wait are dropped.
class ImageButton : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFireDelayMs = 100;

  ImageButton(QString normal, QString pressed, std::function<void()> onTap, QString disabledImage = {},
              bool disabled = false, QWidget* parent = nullptr);

  void setDisabled(bool disabled);
  bool isDisabled() const { return _disabled; }
  bool isPressed() const { return _pressed; }
  bool isBusy() const { return _busy; }
  void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
  // Draws the pictures mirrored about the vertical axis (a "previous" made of "next" pictures).
  void setMirrored(bool mirrored);
  // The pressed picture drawn at this fraction of its size (1 by default).
  void setPressedScale(double scale);
  // The picture shown now.
  QString shownImage() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setPressed(bool pressed);

  QString _normal, _pressed_, _disabledImage;
  std::function<void()> _onTap;
  bool _disabled;
  bool _pressed = false;
  bool _mirrored = false;
  double _pressedScale = 1.0;
  bool _busy = false;
  QTimer _fire;
};

}  // namespace fluzz
