/*
 * Converts a player record between JSON and UserInfo. Reading and writing use the same eight keys,
 * so a key renamed on one side must be renamed on the other, or the output of toJson no longer
 * parses.
 */
#include "api/user_info.h"

#include "api/record_rules.h"
#include "model/json_rules.h"

namespace fluzz {

UserInfo UserInfo::fromJson(const nlohmann::json& data) {
  json_rules::requireObject(data, "UserInfo");
  UserInfo u;
  u.accountId = json_rules::requiredString(data, "account_id");
  u.nickname = json_rules::requiredString(data, "nickname");
  u.gachaCount = json_rules::requiredInt(data, "gacha_count");
  u.lastUpdate = record_rules::requiredIsoDate(data, "lastUpdate");
  u.accumulateAttrCount = json_rules::requiredInt(data, "accumulateAttrCount");
  u.lastIncrGacha = json_rules::requiredInt(data, "last_incr_gacha");
  u.lastAccumulateId = json_rules::requiredInt(data, "lastAccumulateID");
  u.dailyReward = json_rules::requiredString(data, "daily_reward");
  return u;
}

nlohmann::json UserInfo::toJson() const {
  return {{"account_id", accountId.toStdString()},
          {"nickname", nickname.toStdString()},
          {"gacha_count", gachaCount},
          {"lastUpdate", record_rules::isoText(lastUpdate)},
          {"accumulateAttrCount", accumulateAttrCount},
          {"last_incr_gacha", lastIncrGacha},
          {"lastAccumulateID", lastAccumulateId},
          {"daily_reward", dailyReward.toStdString()}};
}

UserInfo UserInfo::defaultInfo() {
  UserInfo u;
  // The one field without a usable default: a fresh QDateTime is invalid, while the numbers start
  // at 0 and the strings empty.
  u.lastUpdate = QDateTime::currentDateTimeUtc();
  return u;
}

}  // namespace fluzz
