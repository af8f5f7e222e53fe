#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

namespace fluzz {

// A time-limited unlock set, an element of "/Fluzz_UpgradeSet.json". Times are local.
struct FluzzUpgradeSet {
  QString productCode;
  QDateTime startTime;
  QDateTime endTime;
  QString unlockFluzz;  // pet ids separated by "," exactly as written (spaces are kept)

  // The pattern of "startTime" and "endTime"; an empty text stands for the time of parsing.
  static constexpr const char* kTimePattern = "yyyy/MM/dd:HH:mm:ss";

  // Throws FormatError on the first broken field rule.
  static FluzzUpgradeSet fromJson(const nlohmann::json& element);
};

}  // namespace fluzz
