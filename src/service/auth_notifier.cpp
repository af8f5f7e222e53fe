/*
 * Translates account server codes into text keys, with a separate table for each situation, and
 * runs the token check, which reports through the smallest of them.
 */
#include "service/auth_notifier.h"

#include "service/account_service.h"

namespace fluzz {

// Several codes share a key, so 10008, 10017, 10037 and 20002 all give the same text. The table is
// built on the first call and the returned reference stays valid afterwards.
const ErrorMixin::ErrorTable& errorMessagesForLogin() {
  static const ErrorMixin::ErrorTable table = {
      {10002, QStringLiteral("LoginAccountIncorrect")},  {10003, QStringLiteral("LoginPasswordIncorrect")},
      {10008, QStringLiteral("LoginInputIncorrect")},    {10017, QStringLiteral("LoginInputIncorrect")},
      {10037, QStringLiteral("LoginInputIncorrect")},    {20002, QStringLiteral("LoginInputIncorrect")},
      {10009, QStringLiteral("AccountDeactivatedHint")}, {10010, QStringLiteral("RequestsOverloadHint")},
  };
  return table;
}

// Kept apart from the login table because a code can need another text here: 10037 gives
// AccountErrorHint, not LoginInputIncorrect.
const ErrorMixin::ErrorTable& errorMessagesForForgetKey() {
  static const ErrorMixin::ErrorTable table = {
      {10032, QStringLiteral("SetPhoneNumberHint")}, {10037, QStringLiteral("AccountErrorHint")},
      {10035, QStringLiteral("AppKeyNotExistHint")}, {10034, QStringLiteral("PhoneInconsistentHint")},
      {20019, QStringLiteral("SMSSentFailHint")},    {20020, QStringLiteral("SMSSentFailHint")},
      {20021, QStringLiteral("SMSSentFailHint")},
  };
  return table;
}

const ErrorMixin::ErrorTable& errorMessages() {
  static const ErrorMixin::ErrorTable table = {
      {10006, QStringLiteral("RepeatedlyLoggedInHint")},
      {10007, QStringLiteral("RepeatedlyLoggedInHint")},
  };
  return table;
}

QCoro::Task<bool> AuthNotifier::verifyToken(QString token) {
  auto result = co_await _account.verifyToken(std::move(token));
  // Every result passes through here, success included, before the caller gets its answer.
  handleError(result, errorMessages());
  co_return !result.isFail();
}

}  // namespace fluzz
