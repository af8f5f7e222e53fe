#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace fluzz::server {

// Serves the static content tree (settings document, catalogs, skeleton archive, update feed)
// with content types, validators (ETag, Last-Modified → 304) and byte ranges. Paths that would
// leave the tree are refused. The settings document is answered with its addresses completed
// from the server's public address (see completeSettings).
class ContentHost {
 public:
  ContentHost(std::filesystem::path root, std::string settingsFile, std::string publicUrl);

  // Handles GET/HEAD of any path under the tree.
  void handle(const httplib::Request& req, httplib::Response& res) const;

  const std::string& settingsPath() const { return _settingsPath; }  // "/settings.json"
  // The catalog folder the settings document names, found on disk; empty when it cannot be found.
  std::filesystem::path tableDir() const;
  // The settings document as served; nullopt when the tree has none or it is not valid JSON.
  std::optional<nlohmann::json> settingsDocument() const;

 private:
  std::optional<std::filesystem::path> resolve(const std::string& urlPath) const;

  std::filesystem::path _root;
  std::string _settingsFile;
  std::string _settingsPath;
  std::string _publicUrl;
};

// Completes the address fields of the first element of "Public": "{PUBLIC_URL}" is replaced by
// `publicUrl`; a value starting with "/" is taken relative to `publicUrl`; an empty account or
// game server address becomes `publicUrl` and an empty achievements page address becomes
// `publicUrl` + "/achievements". Absolute addresses stay as they are.
void completeSettings(nlohmann::json& document, const std::string& publicUrl);

std::string contentTypeFor(const std::filesystem::path& path);
std::string httpDate(std::filesystem::file_time_type time);

}  // namespace fluzz::server
