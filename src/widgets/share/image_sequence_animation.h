#pragma once

// Frame-sequence players: a list of pictures shown one after the other over a duration, on the
// toolkit's shared animation clock, repainting only their own rectangle and only when the shown
// frame changes. They run while shown and stop when hidden.

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

namespace fluzz {

class ImageSequenceAnimation : public QWidget {
  Q_OBJECT
 public:
  ImageSequenceAnimation(int durationMs, QStringList images, bool repeat, QWidget* parent = nullptr);

  // The frame shown at animation value `value` (0..1) of a sequence of `count` pictures.
  static int frameFor(double value, int count);

  int currentFrame() const { return _frame; }
  // A sequence that does not repeat is finished once it has run; it then draws nothing.
  bool isFinished() const { return _finished; }
  bool isRunning() const { return _animation.state() == QAbstractAnimation::Running; }
  // Draws the pictures scaled by `scale` about the box's centre, without changing the box (the
  // small spinner of the start screen keeps its 170 × 170 place but shows at 0.3).
  void setPaintScale(double scale);
  // The rectangle painted into (the box, or its scaled middle).
  QRect paintRect() const;
  // For tests: the animation, to be stepped by hand with setCurrentTime().
  QVariantAnimation& animation() { return _animation; }
  const QStringList& images() const { return _images; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void setValue(double value);

  QStringList _images;
  bool _repeat;
  double _paintScale = 1.0;
  int _frame = 0;
  bool _finished = false;
  QVariantAnimation _animation;
};

// The 51 frames of the loading screen's film.
QStringList loadingFilmFrames();

// The draw-ready marker above the book: 8 frames over 1.5 s, repeating.
class BigGachaAnimation : public ImageSequenceAnimation {
 public:
  explicit BigGachaAnimation(QWidget* parent = nullptr);
  static QStringList frames();
};

// The draw-ready marker of the countdown: 9 frames over 1 s, repeating.
class SmallGachaAnimation : public ImageSequenceAnimation {
 public:
  explicit SmallGachaAnimation(QWidget* parent = nullptr);
  static QStringList frames();
};

// The request-loading spinner: 8 frames in a 170 × 170 box, every 2 s, repeating.
class RequestLoading : public ImageSequenceAnimation {
 public:
  static constexpr int kBox = 170;
  explicit RequestLoading(QWidget* parent = nullptr);
  static QStringList frames();
};

}  // namespace fluzz
