#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "api/collect.h"
#include "api/user_info.h"
#include "utils/http/http_manager.h"

namespace fluzz {

class AccountService;

// The game server's four requests. Each carries "Authorization" = "Bearer " + the stored
// sign-in token, taken from the account service at the time of the request.
class GameServerApi {
 public:
  explicit GameServerApi(AccountService& account);
  GameServerApi(const GameServerApi&) = delete;
  GameServerApi& operator=(const GameServerApi&) = delete;

  // The game server's base address (the settings' game-server URL).
  void init(const QString& gameServerUrl) { _http.init(gameServerUrl); }
  HttpManager& http() { return _http; }

  // GET "/fzmates/user/info": the answer's "data" as UserInfo.
  QCoro::Task<HttpResult<UserInfo>> fetchUserInfo();
  // POST "/fzmates/user/count" without a body: the raw answer ("success", ...).
  QCoro::Task<HttpResult<nlohmann::json>> fetchUserCount();
  // GET "/fzmates/user/collection": one Collect per element of the answer's "data".
  QCoro::Task<HttpResult<std::vector<Collect>>> fetchCollection();
  // POST "/fzmates/user/collection/gacha" without a body: "success", "data" (pet id), "message".
  QCoro::Task<HttpResult<nlohmann::json>> fetchGacha();
  // Starts the account service's token check with its current account's token, not awaited.
  void verifyToken();

 private:
  AccountService& _account;
  HttpManager _http;
};

}  // namespace fluzz
