#pragma once

#include <QString>

#include "utils/change_notifier.h"

namespace fluzz {

// The sign-out signal. Setting it to true is a pulse: listeners see true only while they are
// being told, and the flag is false again when the setter returns. Setting false only clears.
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

  // After a failed token check: the codes "10006" (signed in elsewhere) and "10007" (expired)
  // sign the user out. `result` is an HttpResult.
  template <typename Result>
  bool checkResultIsLogout(const Result& result) {
    return checkMsgCodeIsLogout(result.msgCode);
  }
  bool checkMsgCodeIsLogout(const QString& msgCode);

 private:
  bool _logout = false;
};

}  // namespace fluzz
