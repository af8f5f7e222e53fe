/*
 * Reads a pet's display names from JSON, all three texts being required, and gives them back as a
 * map.
 */
#include "model/fluzz_name.h"

#include "model/json_rules.h"

namespace fluzz {

FluzzName FluzzName::fromJson(const nlohmann::json& e) {
  using namespace json_rules;
  requireObject(e, "FluzzName element");
  return {requiredString(e, "collectID"), requiredString(e, "en"), requiredString(e, "zh_tw")};
}

// The map key is "zhTw" while the parser reads "zh_tw", so this result cannot be fed back to
// fromJson.
QMap<QString, QString> FluzzName::toJson() const {
  return {
      {QStringLiteral("collectID"), collectID}, {QStringLiteral("en"), en}, {QStringLiteral("zhTw"), zhTw}};
}

}  // namespace fluzz
