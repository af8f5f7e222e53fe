#pragma once

#include "utils/change_notifier.h"

namespace fluzz {

// The play-time countdown shown on the badge and the book.
class CountDownNotify : public ChangeNotifier {
 public:
  int tick() const { return _tick; }
  int countDownMin() const { return _countDownMin; }

  // Counts silently; the next countDownMin change or reset announces it.
  void incrementTick() { ++_tick; }
  void resetTick() {
    _tick = 0;
    notifyListeners();
  }
  void setCountDownMin(int minutes) {
    _countDownMin = minutes;
    notifyListeners();
  }

 private:
  int _tick = 0;
  int _countDownMin = 0;
};

}  // namespace fluzz
