#pragma once

#include <QDateTime>
#include <nlohmann/json.hpp>
#include <string>

namespace fluzz::record_rules {

// Field rules of the server records, beside the catalog's shared ones (model/json_rules.h).
// Each throws FormatError naming the key.

// Must be a JSON boolean.
bool requiredBool(const nlohmann::json& element, const char* key);
// Absent or null → false; otherwise must be a JSON boolean.
bool optionalBool(const nlohmann::json& element, const char* key);
// Must be a string holding an ISO 8601 date-time.
QDateTime requiredIsoDate(const nlohmann::json& element, const char* key);
// ISO 8601 text with milliseconds and the zone offset.
std::string isoText(const QDateTime& time);
QDateTime parseIso(const QString& text);

}  // namespace fluzz::record_rules
