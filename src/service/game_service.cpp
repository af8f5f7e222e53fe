/*
 * Forwards requests to the game server API and keeps the user information and ticket count. Each
 * fetch waits for its answer, then calls verifyToken() and returns the result unchanged, errors
 * included.
 */
#include "service/game_service.h"

#include <stdexcept>

#include "service/fluzz_collection_service.h"
#include "utils/singleton.h"

namespace fluzz {

GameServerApi& GameService::api() const {
  if (!_api) throw std::logic_error("GameService.api is read before it is set");
  return *_api;
}

QCoro::Task<HttpResult<UserInfo>> GameService::fetchUserInfo() {
  auto result = co_await api().fetchUserInfo();
  api().verifyToken();
  if (!result.isFail() && result.data) {
    _userInfo = *result.data;
    _gachaCount.setValue(result.data->gachaCount);
  } else {
    _userInfo = UserInfo::defaultInfo();
  }
  co_return result;
}

QCoro::Task<HttpResult<nlohmann::json>> GameService::fetchUserCount() {
  auto result = co_await api().fetchUserCount();
  api().verifyToken();
  co_return result;
}

QCoro::Task<HttpResult<std::vector<Collect>>> GameService::fetchCollection() {
  auto result = co_await api().fetchCollection();
  api().verifyToken();
  co_return result;
}

QCoro::Task<HttpResult<nlohmann::json>> GameService::fetchGacha() {
  auto result = co_await api().fetchGacha();
  api().verifyToken();
  co_return result;
}

bool GameService::canUseGacha() const {
  // Reads the stored user information, not the notifier; without any, the count is 0 and no draw
  // is allowed.
  const qint64 tickets = _userInfo ? _userInfo->gachaCount : 0;
  return tickets >= 1 && Singleton::getInstance<FluzzCollectionService>().hasUnlockedFluzz();
}

void GameService::setGachaCount(qint64 count) {
  // Gives the count a record to live in. Both places are updated because canUseGacha() reads the
  // record and listeners follow the notifier.
  if (!_userInfo) _userInfo = UserInfo::defaultInfo();
  _userInfo->gachaCount = count;
  _gachaCount.setValue(count);
}

}  // namespace fluzz
