/*
 * Sends each account request as a JSON POST, and lets a successful sign-in or token check replace
 * the cached user. Sign-in also writes the token to the store, where tokenOption reads it back to
 * build the header for other requests. A failed token check empties the cached user, and its
 * failure code decides whether the stored token goes too.
 */
#include "service/account_service.h"

#include "notifier/logout_notify.h"

namespace fluzz {

namespace {
QByteArray body(const nlohmann::json& object) {
  return QByteArray::fromStdString(object.dump());
}
}  // namespace

AccountService::AccountService() : _store(std::make_unique<SecureTokenStore>()) {}

QCoro::Task<HttpResult<Account>> AccountService::fetchLogin(QString appKey, QString email) {
  // Bodies are built before the await (GCC 12 mishandles brace lists inside co_await).
  QByteArray request =
      body(nlohmann::json::object({{"user", email.toStdString()}, {"appkey", appKey.toStdString()}}));
  auto result = co_await _http.postAsync<Account>(QStringLiteral("/login/appkey"), std::move(request),
                                                  HttpManager::JsonParse<Account>(&Account::fromJson));
  if (!result.isFail() && result.data) {
    _user = *result.data;
    // The user is already replaced while this write is pending. Awaiting it means a caller that
    // has the result can use tokenOption at once.
    co_await _store->write(QString::fromLatin1(kTokenKey), result.data->token);
  }
  co_return result;
}

QCoro::Task<HttpResult<Account>> AccountService::verifyToken(QString token) {
  QByteArray request = body(nlohmann::json::object({{"token", token.toStdString()}}));
  auto result = co_await _http.postAsync<Account>(QStringLiteral("/verify/token"), std::move(request),
                                                  HttpManager::JsonParse<Account>(&Account::fromJson));
  if (!result.isFail() && result.data) {
    _user = *result.data;
    co_return result;
  }
  // After a failed check user() holds the empty account rather than nothing, so a set optional
  // alone does not mean signed in.
  _user = Account::empty();
  // With "10006", for example, the token is removed before the notifier runs, so listeners to the
  // sign-out find it gone.
  if (result.msgCode != QLatin1String("-3")) co_await clearToken();
  LogoutNotify::instance().checkResultIsLogout(result);
  co_return result;
}

QCoro::Task<HttpResult<nlohmann::json>> AccountService::forgetKey(QString account, QString phone) {
  QByteArray request =
      body(nlohmann::json::object({{"account", account.toStdString()}, {"phone", phone.toStdString()}}));
  co_return co_await _http.postAsync(QStringLiteral("/account/sendappkey"), std::move(request));
}

QCoro::Task<std::optional<QString>> AccountService::getToken() {
  co_return co_await _store->read(QString::fromLatin1(kTokenKey));
}

QCoro::Task<> AccountService::clearToken() {
  co_await _store->remove(QString::fromLatin1(kTokenKey));
}

QCoro::Task<HttpOptions> AccountService::tokenOption() {
  HttpOptions options;
  auto token = co_await getToken();
  options.headers.insert(QStringLiteral("Authorization"),
                         QStringLiteral("Bearer ") + token.value_or(QString()));
  co_return options;
}

}  // namespace fluzz
