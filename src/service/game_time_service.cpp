/*
 * Builds a fresh map and installs it at the end, so a bad element keeps the earlier times.
 */
#include "service/game_time_service.h"

#include "model/json_rules.h"

namespace fluzz {

void GameTimeService::initData(const nlohmann::json& list) {
  QHash<qint64, qint64> minutes;
  for (const auto& e : list) {
    json_rules::requireObject(e, "Game_Time element");
    const qint64 id = json_rules::requiredInt(e, "id");
    // A repeated id keeps its last value.
    minutes.insert(id, json_rules::requiredInt(e, "GameTime"));
  }
  _minutes = std::move(minutes);
}

qint64 GameTimeService::getGameTimeMin(qint64 id) const {
  // Not loaded and unknown id look the same to the caller.
  if (!_minutes) return 0;
  return _minutes->value(id, 0);
}

}  // namespace fluzz
