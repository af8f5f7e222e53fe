#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "api/account.h"
#include "api/game_achievement.h"
#include "api/game_achievement_service_api.h"
#include "utils/change_notifier.h"

namespace fluzz {

// Counts what the pets do, marks reached achievements and keeps the user's counters as a signed
// token. Listeners are told after each change of `user` or `achievementAchieved`. Obtained from
// the type registry. Diagnostic lines go to the log name "GameAchievement".
class GameAchievementService : public ChangeNotifier {
 public:
  // The earlier edition's counters of an account, in type order.
  using LegacyCounters = std::function<std::vector<nlohmann::json>(const QString& accountId)>;

  GameAchievementService();
  GameAchievementService(const GameAchievementService&) = delete;
  GameAchievementService& operator=(const GameAchievementService&) = delete;

  // Downloads the definitions, then takes the user's stored condition (checking every slot)
  // or, at the first start of this user, seeds a new one from the legacy counters. Throws when
  // the download fails or a stored value is not a token.
  QCoro::Task<> initializeWithUrl(QString url, Account account);

  // Adds `count` to the type's counter (sets it for fluzzCount and fluzzStack), runs the
  // reached check and saves. Integer counts keep the counter an integer.
  void triggerAchievement(GameAchievementType type, nlohmann::json count = 1);
  // The same as an awaitable, for callers that chain on it.
  QCoro::Task<> triggerAchievementAsync(GameAchievementType type, nlohmann::json count = 1) {
    triggerAchievement(type, std::move(count));
    co_return;
  }

  // The stored condition, signed with the distance counters truncated; "" when none is stored.
  QCoro::Task<QString> getAchievementToken();
  // The stored condition: a token, else plain JSON; none (with a log line) when unreadable.
  QCoro::Task<std::optional<GameAchievementCondition>> loadAchievementsData();

  bool achievementAchieved() const { return _achievementAchieved; }
  void setAchievementAchieved(bool value);
  const std::optional<Account>& user() const { return _user; }
  void setUser(std::optional<Account> user);

  GameAchievementServiceApi& store() { return *_store; }
  void setLegacyCounters(LegacyCounters source) { _legacy = std::move(source); }

 private:
  void checkReached(GameAchievementType type);
  void growMarks();

  std::unique_ptr<GameAchievementServiceApi> _store;
  std::optional<Account> _user;
  bool _achievementAchieved = false;
  LegacyCounters _legacy;
};

}  // namespace fluzz
