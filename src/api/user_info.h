#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

namespace fluzz {

// The "data" object of the game server's user-information answer. All keys are required.
struct UserInfo {
  QString accountId;
  QString nickname;
  qint64 gachaCount = 0;  // draw tickets held
  QDateTime lastUpdate;
  qint64 accumulateAttrCount = 0;  // play minutes counted so far
  qint64 lastIncrGacha = 0;        // accumulateAttrCount when the last ticket came
  qint64 lastAccumulateId = 0;     // key into the game-time catalog
  QString dailyReward;

  // Throws FormatError naming the first broken key.
  static UserInfo fromJson(const nlohmann::json& data);
  nlohmann::json toJson() const;
  // Stored after a failed fetch: empty texts, zeros, lastUpdate = now (UTC).
  static UserInfo defaultInfo();
};

}  // namespace fluzz
