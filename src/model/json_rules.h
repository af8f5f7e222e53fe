#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace fluzz {

// A catalog element or settings object that breaks one of its field rules. One broken field
// fails the whole element, and the loader fails the whole document with it.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The field rules shared by every catalog record. Each takes the decoded element (which must be
// a JSON object) and the key; each throws FormatError naming the key when the rule is broken.
namespace json_rules {

// The element itself must be an object.
void requireObject(const nlohmann::json& element, const char* what);

// Absent or null → ""; a string as it is; anything else fails.
QString stringOrEmpty(const nlohmann::json& element, const char* key);

// Must be a JSON string.
QString requiredString(const nlohmann::json& element, const char* key);

// Must be a JSON integer: a real number (even 2.0), a numeric text, a boolean or null fails.
qint64 requiredInt(const nlohmann::json& element, const char* key);

// True exactly for the JSON string "true"; the literal true, any other value and an absent key
// give false. Never fails.
bool textFlag(const nlohmann::json& element, const char* key);

// The text form of a JSON value as the catalogs write it: a string without quotes, a number in
// its shortest form, other values as their JSON text.
QString textForm(const nlohmann::json& value);

inline QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace json_rules
}  // namespace fluzz
