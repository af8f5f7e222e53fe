#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace fluzz {

// An activity bar: 10 px high with round ends, its filled part running from empty to full
// every 2 s and starting again. It shows that work goes on, not how much is done.
class ProgressIndicator : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCycleMs = 2000;
  explicit ProgressIndicator(QWidget* parent = nullptr);
  double value() const { return _value; }
  bool isRunning() const { return _animation.state() == QAbstractAnimation::Running; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  double _value = 0;
  QVariantAnimation _animation;
};

}  // namespace fluzz
