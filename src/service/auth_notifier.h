#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "utils/change_notifier.h"
#include "utils/error_mixin.h"

namespace fluzz {

class AccountService;

// Server codes → text keys of the constant-strings catalog. A code missing from a table leaves
// no key; the error dialog then shows "AccountServerErrorCommonHint".
const ErrorMixin::ErrorTable& errorMessagesForLogin();
const ErrorMixin::ErrorTable& errorMessagesForForgetKey();
// The token check's table.
const ErrorMixin::ErrorTable& errorMessages();

// The start-up token check with its error state.
class AuthNotifier : public ChangeNotifier, public ErrorMixin {
 public:
  explicit AuthNotifier(AccountService& account) : _account(account) {}

  // True exactly when the account server accepted the token.
  QCoro::Task<bool> verifyToken(QString token);

 protected:
  void errorChanged() override { notifyListeners(); }

 private:
  AccountService& _account;
};

}  // namespace fluzz
