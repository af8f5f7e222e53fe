#pragma once

#include <qcoro/qcorotask.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "api/collect.h"
#include "api/game_server_api.h"
#include "api/user_info.h"
#include "utils/change_notifier.h"

namespace fluzz {

// The player's user information and draw tickets. Every game-server request is followed by a
// token check (started, not awaited). Obtained from the type registry; the API is set once.
class GameService {
 public:
  GameService() = default;
  GameService(const GameService&) = delete;
  GameService& operator=(const GameService&) = delete;

  void setApi(std::unique_ptr<GameServerApi> api) { _api = std::move(api); }
  GameServerApi& api() const;
  bool hasApi() const { return _api != nullptr; }

  // Success: stores the user information and sets the ticket notifier. Failure: stores the
  // default user information (notifier unchanged).
  QCoro::Task<HttpResult<UserInfo>> fetchUserInfo();
  QCoro::Task<HttpResult<nlohmann::json>> fetchUserCount();
  QCoro::Task<HttpResult<std::vector<Collect>>> fetchCollection();
  QCoro::Task<HttpResult<nlohmann::json>> fetchGacha();

  // At least one ticket and the collection still has a pet that is not acquired.
  bool canUseGacha() const;

  const std::optional<UserInfo>& userInfo() const { return _userInfo; }
  // The tutorial overwrites the ticket count locally.
  void setGachaCount(qint64 count);
  ValueNotifier<qint64>& gachaCountNotifier() { return _gachaCount; }

 private:
  std::unique_ptr<GameServerApi> _api;
  std::optional<UserInfo> _userInfo;
  ValueNotifier<qint64> _gachaCount{0};
};

}  // namespace fluzz
