/*
 * Converts one collection entry between JSON and the struct. Reading settles the unlock time and
 * the display state by case, while writing turns a missing time back into an empty text, so it
 * survives a round trip.
 */
#include "api/collect.h"

#include "api/record_rules.h"
#include "model/json_rules.h"

namespace fluzz {

Collect Collect::fromJson(const nlohmann::json& element) {
  json_rules::requireObject(element, "Collect");
  Collect c;
  c.accountId = json_rules::requiredString(element, "account_id");
  c.collectId = json_rules::requiredString(element, "collect_id");
  // Only an empty text means no unlock time. An absent key or a null goes to the else branch,
  // where requiredIsoDate throws.
  auto cdt = element.find("cdt");
  if (cdt != element.end() && cdt->is_string() && cdt->get_ref<const std::string&>().empty()) {
    c.cdt = std::nullopt;
  } else {
    c.cdt = record_rules::requiredIsoDate(element, "cdt");
  }
  c.acquired = record_rules::requiredBool(element, "acquired");
  c.isLocked = record_rules::optionalBool(element, "isLocked");
  c.isNewGain = record_rules::optionalBool(element, "isNewGain");
  if (element.contains("state")) {
    const qint64 index = json_rules::requiredInt(element, "state");
    // The range is checked before the cast, so 3 becomes unknown and 5 is refused. A given state
    // wins even when it disagrees with "acquired".
    if (index < 0 || index > 4) throw FormatError("\"state\" is not a collection state index");
    c.state = static_cast<CollectState>(index);
  } else {
    c.state = c.acquired ? CollectState::unlock : CollectState::lock;
  }
  return c;
}

nlohmann::json Collect::toJson() const {
  return {{"account_id", accountId.toStdString()},
          {"collect_id", collectId.toStdString()},
          {"cdt", cdt ? record_rules::isoText(*cdt) : std::string()},
          {"acquired", acquired},
          {"isLocked", isLocked},
          {"isNewGain", isNewGain},
          {"state", static_cast<int>(state)}};
}

}  // namespace fluzz
