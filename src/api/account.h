#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

namespace fluzz {

// The account server's answer to a sign-in or a token check. Every key is required when read;
// the program uses `id` and `token` and carries the rest.
struct Account {
  QString id;
  QString user;  // e-mail address
  bool enabled = false;
  QDateTime create;
  QDateTime update;
  QString app;
  QString token;  // secret: never print or log it
  QDateTime expiresAt;
  int errorCode = 0;

  // Throws FormatError naming the first missing or mistyped key.
  static Account fromJson(const nlohmann::json& body);
  nlohmann::json toJson() const;
  // Empty texts, not enabled, all dates now (local time), code 0.
  static Account empty();
};

}  // namespace fluzz
