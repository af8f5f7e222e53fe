/*
 * Reads a time-limited unlock set from JSON, turning its two time texts into local date-times.
 */
#include "model/fluzz_upgrade_set.h"

#include "model/json_rules.h"
#include "utils/clock.h"

namespace fluzz {
namespace {
QDateTime localTime(const nlohmann::json& e, const char* key) {
  auto it = e.find(key);
  if (it == e.end() || !it->is_string()) throw FormatError(std::string("\"") + key + "\" must be a string");
  const QString text = json_rules::qs(it->get_ref<const std::string&>());
  // Each call asks the clock separately, so with both texts empty the start and end times need not
  // be equal.
  if (text.isEmpty()) return Clock::instance().now();
  // The pattern has no zone, so the result is local time. A text that fits the layout but names
  // the 30th of February is invalid too and throws below.
  QDateTime t = QDateTime::fromString(text, QString::fromLatin1(FluzzUpgradeSet::kTimePattern));
  if (!t.isValid())
    throw FormatError(std::string("\"") + key +
                      "\" is not in the pattern yyyy/MM/dd:HH:mm:ss: " + text.toStdString());
  return t;
}
}  // namespace

FluzzUpgradeSet FluzzUpgradeSet::fromJson(const nlohmann::json& e) {
  using namespace json_rules;
  requireObject(e, "FluzzUpgradeSet element");
  FluzzUpgradeSet r;
  r.productCode = requiredString(e, "productCode");
  r.startTime = localTime(e, "startTime");
  r.endTime = localTime(e, "endTime");
  r.unlockFluzz = requiredString(e, "unlockFluzz");
  return r;
}

}  // namespace fluzz
