#pragma once

// Draws a FluzzWidgetViewModel: a 500 × 500 box, not clipped by what it sits in, with the
// body box's bottom centre 24 px above the box's bottom centre and the whole moved down by 6.
// Everything except the speech bubble is painted once into a cached picture (again only when
// the model rebuilds or the pet's acquired state flips); only a running bubble animation
// advances frames and repaints, and only over the bubble. A pet whose collection entry is not
// acquired is drawn as a silhouette: black at 87 % over the picture's own pixels.

#include <QElapsedTimer>
#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

#include "utils/change_notifier.h"
#include "widgets/fluzz_widget_view/fluzz_widget_view_model.h"

namespace fluzz {

class FluzzWidgetView : public QWidget {
 public:
  static constexpr int kBoxSide = 500;
  static constexpr double kLift = 24;  // the part stack, up
  static constexpr double kDrop = 6;   // the whole, down
  static constexpr double kSilhouetteOpacity = 0.87;

  explicit FluzzWidgetView(FluzzWidgetViewModel& model, QWidget* parent = nullptr);

  FluzzWidgetViewModel& model() const { return _model; }
  // Scale of the whole picture about the box centre (the reveal shrinks it).
  void setDisplayScale(double scale);
  double displayScale() const { return _displayScale; }

  // Where the body box and a part's box lie in this widget (before the display scale).
  QRectF bodyRect() const;
  QRectF partRect(const PreviewPart& part) const;

  bool isTalkAnimating() const { return _ticker.state() == QAbstractAnimation::Running; }
  // How many times the still picture has been painted (it is reused between repaints).
  int stillPaints() const { return _stillPaints; }
  // Advances the bubble by `seconds` and repaints it (the shared clock calls it; tests too).
  void advanceTalk(float seconds);

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void modelChanged();
  void paintStill();
  void paintPart(QPainter& painter, const PreviewPart& part) const;
  bool talkNeedsFrames() const;
  void wakeTalk();
  QRect talkDirtyRect() const;

  FluzzWidgetViewModel& _model;
  Subscription _subscription;
  double _displayScale = 1.0;
  QImage _still;  // the parts but the bubble, covering _stillRect
  QRect _stillRect;
  bool _stillValid = false;
  bool _stillSilhouette = false;
  int _stillPaints = 0;
  QVariantAnimation _ticker;
  QElapsedTimer _clock;
  qint64 _lastMs = 0;
};

}  // namespace fluzz
