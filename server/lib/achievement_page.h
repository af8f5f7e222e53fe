#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "lib/catalog.h"

namespace fluzz::server {

// Outcome of checking an achievement token (compact JWS, HS256).
struct AchievementToken {
  enum class Status { ok, missing, malformed, badSignature, notConfigured } status = Status::missing;
  nlohmann::json payload;  // {"unlock_number": [...], "Get": [...]} when ok
};

// Verifies the signature with `key` before anything of the payload is read. Only "HS256" is
// accepted; the comparison is constant-time.
AchievementToken verifyAchievementToken(const std::string& token, const std::string& key);

// The achievements page: "?lang=tw&jwt=TOKEN". The catalog gives the definitions and texts.
class AchievementPage {
 public:
  AchievementPage(const Catalog& catalog, std::string signingKey)
      : _catalog(catalog), _key(std::move(signingKey)) {}

  void handle(const httplib::Request& req, httplib::Response& res) const;

 private:
  std::string render(const nlohmann::json& payload, bool chinese) const;

  const Catalog& _catalog;
  std::string _key;
};

std::string htmlEscape(const std::string& text);

}  // namespace fluzz::server
