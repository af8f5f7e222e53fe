/*
 * Converts an account record between JSON and the struct. Reading first checks that the body is an
 * object, then takes the keys one at a time, so the first bad one ends the read by exception and
 * the caller gets no half-filled account. Writing uses the same nine key names, which must change
 * together with those in the reader.
 */
#include "api/account.h"

#include "api/record_rules.h"
#include "model/json_rules.h"

namespace fluzz {

Account Account::fromJson(const nlohmann::json& body) {
  json_rules::requireObject(body, "Account");
  Account a;
  a.id = json_rules::requiredString(body, "id");
  a.user = json_rules::requiredString(body, "user");
  a.enabled = record_rules::requiredBool(body, "enabled");
  a.create = record_rules::requiredIsoDate(body, "create");
  a.update = record_rules::requiredIsoDate(body, "update");
  a.app = json_rules::requiredString(body, "app");
  a.token = json_rules::requiredString(body, "token");
  a.expiresAt = record_rules::requiredIsoDate(body, "expires_at");
  a.errorCode = static_cast<int>(json_rules::requiredInt(body, "error_code"));
  return a;
}

nlohmann::json Account::toJson() const {
  return {{"id", id.toStdString()},
          {"user", user.toStdString()},
          {"enabled", enabled},
          {"create", record_rules::isoText(create)},
          {"update", record_rules::isoText(update)},
          {"app", app.toStdString()},
          {"token", token.toStdString()},
          {"expires_at", record_rules::isoText(expiresAt)},
          {"error_code", errorCode}};
}

Account Account::empty() {
  Account a;
  // One clock reading serves all three dates, so they are exactly equal.
  const QDateTime now = QDateTime::currentDateTime();
  a.create = now;
  a.update = now;
  a.expiresAt = now;
  return a;
}

}  // namespace fluzz
