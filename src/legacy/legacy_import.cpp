/*
 * Turns the JSON that RegistryReader returns into achievement counters and a tutorial flag. The
 * fromJson functions check the shape strictly and throw on a mismatch; the two functions in the
 * legacy namespace catch that and fall back to an empty list or false, so a caller does not have
 * to handle these errors.
 */
#include "legacy/legacy_import.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "legacy/registry_reader.h"
#include "utils/error_record.h"

namespace fluzz {

TutorialInfo TutorialInfo::fromJson(const nlohmann::ordered_json& map) {
  if (!map.is_object()) throw std::runtime_error("tutorial record is not an object");
  // at() throws when the key is missing, so an absent flag is an error here and not a silent
  // false.
  const auto& done = map.at("tutorialIsDone");
  if (!done.is_boolean()) throw std::runtime_error("\"tutorialIsDone\" is not a boolean");
  return {done.get<bool>()};
}

WindowsArchievement WindowsArchievement::fromJson(const nlohmann::ordered_json& element) {
  if (!element.is_object()) throw std::runtime_error("legacy achievement record is not an object");
  const auto& account = element.at("account");
  if (!account.is_string()) throw std::runtime_error("\"account\" is not a string");
  const auto& achievements = element.at("achievements");
  if (!achievements.is_object()) throw std::runtime_error("\"achievements\" is not an object");
  return {QString::fromStdString(account.get<std::string>()), achievements};
}

std::vector<WindowsArchievement> WindowsArchievement::fromJsonList(const nlohmann::ordered_json& value) {
  if (!value.is_array()) throw std::runtime_error("legacy achievement data is not a list");
  std::vector<WindowsArchievement> list;
  // One malformed record throws and so rejects the whole list, even if it belongs to another
  // account.
  for (const auto& element : value) list.push_back(fromJson(element));
  return list;
}

namespace legacy {

namespace {
// Pixels → whole metres, truncated.
nlohmann::ordered_json toWholeMetres(const nlohmann::ordered_json& pixels) {
  if (!pixels.is_number()) throw std::runtime_error("distance counter is not a number");
  // Truncation drops the fraction: 10000 pixels make 2.65 and are stored as 2, while 3000 pixels
  // make 0.795 and become 0.
  return static_cast<std::int64_t>(std::trunc(kMetresPerPixel * pixels.get<double>()));
}
}  // namespace

std::vector<nlohmann::json> getUnlockNumbers(const QString& accountId) {
  try {
    auto value = RegistryReader::instance().readRegistryValue(QString::fromLatin1(kAchievementValue),
                                                              kAchievementBufferSize);
    // Thrown so that a missing value takes the same path as bad data: recorded below, with an
    // empty result.
    if (!value) throw std::runtime_error("no legacy achievement data");
    std::vector<nlohmann::json> result;
    for (auto& record : WindowsArchievement::fromJsonList(*value)) {
      // Several records of the same account are appended one after another. If none matches, the
      // list is empty and no error is recorded.
      if (record.account != accountId) continue;
      for (const char* key : {"WalkDistance", "FlyDistance"}) {
        auto it = record.achievements.find(key);
        // Replaced in place, so the distance keeps its position among the counters. A missing key
        // is skipped, not added, which shortens the list.
        if (it != record.achievements.end()) *it = toWholeMetres(*it);
      }
      // Members in the order they were written (the reader keeps document order).
      for (const auto& member : record.achievements.items()) {
        // A non-numeric member discards the counters gathered so far as well, since the catch
        // returns a fresh empty list.
        if (!member.value().is_number()) throw std::runtime_error("legacy counter is not a number");
        const auto& v = member.value();
        // Integers, unsigned ones included, stay integers; other numbers are kept as doubles.
        result.push_back(v.is_number_integer() ? nlohmann::json(v.get<std::int64_t>())
                                               : nlohmann::json(v.get<double>()));
      }
    }
    return result;
  } catch (const std::exception& e) {
    recordError(e);
    return {};
  }
}

bool completedTutorialForWindows() {
  try {
    auto value = RegistryReader::instance().readRegistryValue(QString::fromLatin1(kTutorialValue),
                                                              kTutorialBufferSize);
    // An absent value simply means not completed. Unlike in getUnlockNumbers, neither this nor an
    // exception is recorded.
    if (!value) return false;
    return TutorialInfo::fromJson(*value).tutorialIsDone;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace legacy
}  // namespace fluzz
