#pragma once

// The closed face of the book: whether the draw-ready marker shows above it.

#include <QSizeF>

#include "utils/fluzz_view_model.h"

namespace fluzz {

class CloseBookViewModel : public FluzzViewModel {
 public:
  explicit CloseBookViewModel(AllServices& services = AllServices::instance());

  bool showGachaAnimation() const;
  static QSizeF bookSize();

 private:
  Subscription _gachaCountSubscription;
};

}  // namespace fluzz
