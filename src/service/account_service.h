#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "api/account.h"
#include "api/secure_token_store.h"
#include "utils/http/http_manager.h"

namespace fluzz {

// Sign-in, token check and key reminder against the account server, and the sign-in token in
// secure storage under "auth_token". Obtained from the type registry; `init` sets the server
// address. The token is never printed or logged.
class AccountService {
 public:
  static constexpr const char* kTokenKey = "auth_token";

  AccountService();
  AccountService(const AccountService&) = delete;
  AccountService& operator=(const AccountService&) = delete;

  // The account server's base address (the settings' account-server URL).
  void init(const QString& accountServerUrl) { _http.init(accountServerUrl); }
  HttpManager& http() { return _http; }

  // POST "/login/appkey" {"user": email, "appkey": appKey}. On success the account becomes the
  // current user and its token is stored before the result is returned.
  QCoro::Task<HttpResult<Account>> fetchLogin(QString appKey, QString email);
  // POST "/verify/token" {"token": token}. Success: the account becomes the current user.
  // Failure: the current user becomes the empty account; the stored token is deleted unless
  // nothing answered at all ("-3"); codes "10006"/"10007" raise the sign-out pulse.
  QCoro::Task<HttpResult<Account>> verifyToken(QString token);
  // POST "/account/sendappkey" {"account": account, "phone": phone}; passed through unchanged.
  QCoro::Task<HttpResult<nlohmann::json>> forgetKey(QString account, QString phone);

  QCoro::Task<std::optional<QString>> getToken();
  QCoro::Task<> clearToken();

  // The header set of the game-server requests: "Authorization" = "Bearer " + stored token.
  QCoro::Task<HttpOptions> tokenOption();

  // Unset until the first sign-in or token check ends.
  const std::optional<Account>& user() const { return _user; }
  void setUserForTests(std::optional<Account> user) { _user = std::move(user); }
  SecureTokenStore& tokenStore() { return *_store; }

 private:
  HttpManager _http;
  std::unique_ptr<SecureTokenStore> _store;
  std::optional<Account> _user;
};

}  // namespace fluzz
