#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace fluzz {

// The small "request loading" spinner: eight frames ("assets/images/efx_loading_0.png" ..
// "_7.png") shown in a 170 × 170 box, looping every 2 s, drawn at `scale`.
class RequestLoading : public QWidget {
  Q_OBJECT
 public:
  explicit RequestLoading(double scale = 1.0, QWidget* parent = nullptr);

  int frame() const { return _frame; }
  static constexpr int kFrameCount = 8;
  static constexpr int kLoopMs = 2000;
  static constexpr int kBox = 170;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double _scale;
  int _frame = 0;
  std::vector<QPixmap> _frames;
  QTimer _timer;
};

}  // namespace fluzz
