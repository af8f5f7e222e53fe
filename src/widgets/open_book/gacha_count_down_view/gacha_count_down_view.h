#pragma once

// The countdown badge of the open book: the draw marker, the minutes to the next ticket and
// "min", on a small panel. Shows nothing while no ticket can be earned.

#include <QWidget>

#include "widgets/open_book/gacha_count_down_view/gacha_count_down_view_model.h"

namespace fluzz {

class SmallGachaAnimation;

class GachaCountDownView : public QWidget {
 public:
  static constexpr QSize kSize{220, 64};

  explicit GachaCountDownView(GachaCountDownViewModel& model, QWidget* parent = nullptr);

  GachaCountDownViewModel& model() const { return _model; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void refresh();

  GachaCountDownViewModel& _model;
  SmallGachaAnimation* _marker;
  Subscription _subscription;
};

}  // namespace fluzz
