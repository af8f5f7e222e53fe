#pragma once

#include "output.h"

namespace assetgen {

// The static content tree the back end serves (paths relative to its root). The settings
// document's addresses point at kDefaultBase; the server rewrites the scheme, host and port to
// its own public address when it serves the document.
inline constexpr const char* kDefaultBase = "http://127.0.0.1:8080";
inline constexpr const char* kSettingsFile = "settings.json";
inline constexpr const char* kTableFolder = "tables/";
inline constexpr const char* kTableVersion = "1.0.0";
inline constexpr const char* kArchiveFolder = "addressable/";
inline constexpr const char* kArchiveVersion = "1.0.0";
inline constexpr const char* kAppcastFile = "update/appcast.xml";
inline constexpr const char* kClientVersion = "0.1.0";

Json fluzzInfoDoc();
Json fluzzActionDoc();
Json fluzzNameDoc();
Json fluzzUpgradeSetDoc();
Json gameParameterDoc();
Json gameTimeDoc();
Json gameAchievementDoc();
Json conststringDoc();
Json settingsDoc(const std::string& base);
std::string appcastXml(const std::string& base);

// Writes the settings document, the catalogs under table path + version and the update feed.
void writeCatalogs(const OutputRoots& out);

}  // namespace assetgen
