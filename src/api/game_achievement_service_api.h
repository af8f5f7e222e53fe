#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "api/game_achievement.h"

namespace fluzz {

// The local achievement store: the definitions, the current user's condition, and the signed
// token kept in the preferences under "achievements_" + user id ("null" without a user).
class GameAchievementServiceApi {
 public:
  GameAchievementServiceApi();

  std::vector<GameAchievement>& definitions() { return _definitions; }
  std::optional<GameAchievementCondition>& condition() { return _condition; }

  // The user whose key is used; none gives "achievements_null".
  void setUserId(std::optional<QString> id) { _userId = std::move(id); }
  QString prefsKey() const;

  // The signing key: FLUZZ_ACHIEVEMENT_KEY from the environment when set, else the build's
  // setting. Shared with the achievements web page; never logged.
  const QByteArray& signingKey() const { return _signingKey; }
  void setSigningKey(QByteArray key) { _signingKey = std::move(key); }

  std::string sign(const GameAchievementCondition& condition) const;
  // Signs the current condition and queues it as the user's preference.
  void saveCondition();

  // The stored text of the user's key, or none.
  QCoro::Task<std::optional<QString>> readStoredText();
  // Strict reading for start-up: the stored token decoded; throws when it is not a token.
  QCoro::Task<std::optional<GameAchievementCondition>> readStoredCondition();

 private:
  std::vector<GameAchievement> _definitions;
  std::optional<GameAchievementCondition> _condition;
  std::optional<QString> _userId;
  QByteArray _signingKey;
};

}  // namespace fluzz
