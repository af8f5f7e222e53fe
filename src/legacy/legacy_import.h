#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

#include "service/app_settings.h"

namespace fluzz {

// The earlier edition's tutorial record ("FluzzTutorialProcess_h122485392").
struct TutorialInfo {
  bool tutorialIsDone = false;
  // "tutorialIsDone" must be a boolean; throws otherwise.
  static TutorialInfo fromJson(const nlohmann::ordered_json& map);
};

// One account's counters of the earlier edition ("LocalAchievementData_h3337816703").
struct WindowsArchievement {
  QString account;
  nlohmann::ordered_json achievements;  // object: counters in the order of the achievement types

  static WindowsArchievement fromJson(const nlohmann::ordered_json& element);
  static std::vector<WindowsArchievement> fromJsonList(const nlohmann::ordered_json& value);
};

namespace legacy {

inline constexpr const char* kTutorialValue = "FluzzTutorialProcess_h122485392";
inline constexpr quint32 kTutorialBufferSize = 4096;
inline constexpr const char* kAchievementValue = "LocalAchievementData_h3337816703";
inline constexpr quint32 kAchievementBufferSize = 8192;
// Metres per pixel of the earlier edition's distance counters.
inline constexpr double kMetresPerPixel = 0.000265;

// The earlier edition's counters of `accountId`, in type order, distances converted to whole
// metres. Any failure is recorded and gives an empty list.
std::vector<nlohmann::json> getUnlockNumbers(const QString& accountId);

// The earlier edition's tutorial flag; any failure gives false.
bool completedTutorialForWindows();

}  // namespace legacy

// The legacy tutorial flag for AppSettings.
class RegistryLegacyTutorialSource : public LegacyTutorialSource {
 public:
  QCoro::Task<bool> completedTutorial() override { co_return legacy::completedTutorialForWindows(); }
};

}  // namespace fluzz
