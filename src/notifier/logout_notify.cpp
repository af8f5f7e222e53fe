/*
 * Turns two message codes into the sign-out pulse; when a match returns true, listeners have been
 * told and the flag is false again.
 */
#include "notifier/logout_notify.h"

#include "utils/log.h"

namespace fluzz {

LogoutNotify& LogoutNotify::instance() {
  static LogoutNotify* shared = new LogoutNotify();  // process lifetime
  return *shared;
}

bool LogoutNotify::checkMsgCodeIsLogout(const QString& msgCode) {
  logConsole(QStringLiteral("checkResultIsLogout:") + msgCode);
  if (msgCode == QLatin1String("10006") || msgCode == QLatin1String("10007")) {
    setLogout(true);
    return true;
  }
  return false;
}

}  // namespace fluzz
