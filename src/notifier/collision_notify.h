#pragma once

#include "utils/change_notifier.h"

namespace fluzz {

// Raised by the collision handler: true when two pets merge, false when they stack or bump.
class CollisionNotify : public ChangeNotifier {
 public:
  bool flag() const { return _flag; }
  void onCollision(bool value) {
    _flag = value;
    notifyListeners();
  }
  // The home screen resets the flag after handling a merge, without telling anyone.
  void clearSilently() { _flag = false; }

 private:
  bool _flag = false;
};

}  // namespace fluzz
