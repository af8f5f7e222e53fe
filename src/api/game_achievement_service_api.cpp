/*
 * Moves the user's achievement progress between memory and the preferences store. Saving turns the
 * condition into JSON, signs it and queues the token as text; reading fetches that text and
 * decodes its payload. Both work out the preference key when called, so the user id must be set
 * before either is used.
 */
#include "api/game_achievement_service_api.h"

#include "service/shared_preferences_service.h"
#include "utils/jwt.h"
#include "utils/singleton.h"

#ifndef FLUZZ_ACHIEVEMENT_KEY_DEFAULT
#error "FLUZZ_ACHIEVEMENT_KEY_DEFAULT is set by the build (cache variable FLUZZ_ACHIEVEMENT_KEY)"
#endif

namespace fluzz {

GameAchievementServiceApi::GameAchievementServiceApi() {
  const QByteArray fromEnv = qgetenv("FLUZZ_ACHIEVEMENT_KEY");
  // An environment variable that is set but empty counts as unset.
  _signingKey = fromEnv.isEmpty() ? QByteArray(FLUZZ_ACHIEVEMENT_KEY_DEFAULT) : fromEnv;
}

QString GameAchievementServiceApi::prefsKey() const {
  return QStringLiteral("achievements_") + _userId.value_or(QStringLiteral("null"));
}

std::string GameAchievementServiceApi::sign(const GameAchievementCondition& condition) const {
  return jwt::sign(condition.toJson(), _signingKey);
}

void GameAchievementServiceApi::saveCondition() {
  // Without a condition nothing is written, so an earlier stored token stays as it was.
  if (!_condition) return;
  Singleton::getInstance<SharedPreferencesService>().setString(prefsKey(),
                                                               QString::fromStdString(sign(*_condition)));
}

QCoro::Task<std::optional<QString>> GameAchievementServiceApi::readStoredText() {
  co_return co_await Singleton::getInstance<SharedPreferencesService>().getString(prefsKey());
}

QCoro::Task<std::optional<GameAchievementCondition>> GameAchievementServiceApi::readStoredCondition() {
  auto text = co_await readStoredText();
  // Nothing stored is a normal result, kept apart from stored text that fails to decode, which
  // throws.
  if (!text) co_return std::nullopt;
  co_return GameAchievementCondition::fromJson(jwt::decodePayload(text->toStdString()));
}

}  // namespace fluzz
