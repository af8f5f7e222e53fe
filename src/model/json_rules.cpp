/*
 * Applies the field rules shared by the record parsers: a reader looks up one key, checks its type
 * and returns a Qt value or throws FormatError. Callers run requireObject first, because find on a
 * JSON value that is not an object just returns end(), and a list would then look like an object
 * without keys.
 */
#include "model/json_rules.h"

namespace fluzz::json_rules {
namespace {
// Being noreturn, it lets requiredInt end in a call to it without a return statement.
[[noreturn]] void fail(const char* key, const char* rule) {
  throw FormatError(std::string("\"") + key + "\" " + rule);
}
}  // namespace

void requireObject(const nlohmann::json& element, const char* what) {
  if (!element.is_object()) throw FormatError(std::string(what) + " is not a JSON object");
}

QString stringOrEmpty(const nlohmann::json& element, const char* key) {
  auto it = element.find(key);
  if (it == element.end() || it->is_null()) return {};
  if (!it->is_string()) fail(key, "must be a string or null");
  return qs(it->get_ref<const std::string&>());
}

QString requiredString(const nlohmann::json& element, const char* key) {
  auto it = element.find(key);
  if (it == element.end() || !it->is_string()) fail(key, "must be a string");
  return qs(it->get_ref<const std::string&>());
}

qint64 requiredInt(const nlohmann::json& element, const char* key) {
  auto it = element.find(key);
  if (it == element.end()) fail(key, "must be an integer");
  if (it->is_number_integer()) {
    if (it->is_number_unsigned()) {
      const auto u = it->get<std::uint64_t>();
      // Integers above the signed range arrive as unsigned: 9223372036854775808 is one more than
      // qint64 holds and is refused here, where the cast would make it negative.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) fail(key, "is out of range");
      return static_cast<qint64>(u);
    }
    return it->get<std::int64_t>();
  }
  fail(key, "must be an integer");
}

bool textFlag(const nlohmann::json& element, const char* key) {
  auto it = element.find(key);
  return it != element.end() && it->is_string() && it->get_ref<const std::string&>() == "true";
}

QString textForm(const nlohmann::json& value) {
  if (value.is_string()) return qs(value.get_ref<const std::string&>());
  // Strings are handled above because dump would put quotes around them; the number 3 gives "3".
  return qs(value.dump());
}

}  // namespace fluzz::json_rules
