#include "notifier/logout_notify.h"

namespace fluzz {

LogoutNotify& LogoutNotify::instance() {
  static LogoutNotify* shared = new LogoutNotify();  // process lifetime
  return *shared;
}

}  // namespace fluzz
