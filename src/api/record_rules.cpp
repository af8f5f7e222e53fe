/*
 * Checks single fields of server records and converts dates to and from ISO text. The readers look
 * the key up, test its type and only then take the value, sending each failure through one helper
 * that builds the message.
 */
#include "api/record_rules.h"

#include "model/json_rules.h"

namespace fluzz::record_rules {

namespace {
// Never returns, so the callers can use their iterator right after the check. For "cdt" the
// message starts with the key in quotes.
[[noreturn]] void fail(const char* key, const char* rule) {
  throw FormatError(std::string("\"") + key + "\" " + rule);
}
}  // namespace

bool requiredBool(const nlohmann::json& element, const char* key) {
  auto it = element.find(key);
  if (it == element.end() || !it->is_boolean()) fail(key, "must be a boolean");
  return it->get<bool>();
}

bool optionalBool(const nlohmann::json& element, const char* key) {
  auto it = element.find(key);
  if (it == element.end() || it->is_null()) return false;
  if (!it->is_boolean()) fail(key, "must be a boolean");
  return it->get<bool>();
}

QDateTime parseIso(const QString& text) {
  // Text the first format refuses gets a second try. The result may still be invalid, so callers
  // must test isValid().
  QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
  return t;
}

QDateTime requiredIsoDate(const nlohmann::json& element, const char* key) {
  auto it = element.find(key);
  if (it == element.end() || !it->is_string()) fail(key, "must be a date-time text");
  QDateTime t = parseIso(QString::fromStdString(it->get<std::string>()));
  if (!t.isValid()) fail(key, "is not an ISO 8601 date-time");
  return t;
}

std::string isoText(const QDateTime& time) {
  // An invalid date gives an empty text, which requiredIsoDate would refuse.
  return time.toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace fluzz::record_rules
