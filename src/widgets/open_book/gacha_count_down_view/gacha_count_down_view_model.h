#pragma once

// The book's draw countdown: whether a ticket can still be earned by playing, and the minutes
// left to the next one. Recomputed on every notification of the countdown notifier.

#include "notifier/count_down_notify.h"
#include "utils/fluzz_view_model.h"

namespace fluzz {

class GachaCountDownViewModel : public FluzzViewModel {
 public:
  explicit GachaCountDownViewModel(CountDownNotify& countDownNotify,
                                   AllServices& services = AllServices::instance());

  bool showCountDownView() const { return _showCountDownView; }
  int countDownMin() const { return _countDownMin; }

  // Playing still earns tickets: the held tickets are below the game's maximum, some pet is not
  // yet acquired, and there are fewer tickets than pets left to draw.
  static bool canEarnTicket(AllServices& services);

 private:
  void update();

  CountDownNotify& _countDownNotify;
  bool _showCountDownView = false;
  int _countDownMin = 0;
  Subscription _subscription;
};

}  // namespace fluzz
