#pragma once

#include "utils/change_notifier.h"

namespace fluzz {

// The sign-out signal. Setting it to true is a pulse: listeners see true only while they are
// being told, and the flag is false again when the setter returns. Setting false only clears.
// (The HTTP layer's checkResultIsLogout raises it for the sign-out error codes.)
class LogoutNotify : public ChangeNotifier {
 public:
  static LogoutNotify& instance();

  bool logout() const { return _logout; }
  void setLogout(bool value) {
    if (!value) {
      _logout = false;
      return;
    }
    _logout = true;
    notifyListeners();
    _logout = false;
  }

 private:
  bool _logout = false;
};

}  // namespace fluzz
