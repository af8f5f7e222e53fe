#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

namespace fluzz {

// The partner logos: the maker's logo fades in and out over 750 ms each way, then the row of
// three partner logos does the same, and the loading screen replaces the splash with a fade.
// Between the two phases the pictures cross-fade over 300 ms.
class LogoView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFadeMs = 750;
  static constexpr int kSwitchMs = 300;

  // `next` builds the screen that follows (the loading screen by default).
  explicit LogoView(std::function<QWidget*()> next = {}, QWidget* parent = nullptr);

  int phase() const { return _phase; }
  double opacity() const { return _opacity; }
  QVariantAnimation& fade() { return _fade; }
  // Where phase 1's three pictures go, for a view of `size`.
  static std::vector<QRect> partnerRects(QSize size, QSize picture);

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void fadeFinished();
  void paintPhase(QPainter& p, int phase);

  std::function<QWidget*()> _next;
  int _phase = 0;
  double _opacity = 0;
  double _switch = 1;  // share of the current phase in the cross-fade
  bool _started = false;
  bool _leaving = false;
  bool _firstFrameReported = false;
  QVariantAnimation _fade;
  QVariantAnimation _switchAnimation;
};

}  // namespace fluzz
