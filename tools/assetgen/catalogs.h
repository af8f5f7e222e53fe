#pragma once

#include "output.h"

namespace assetgen {

// The static content tree the back end serves (paths relative to its root). The settings
// document's addresses start with kPublicUrl, which the server replaces with its own public
// address when it serves the document, so one tree works on any host and port.
inline constexpr const char* kPublicUrl = "{PUBLIC_URL}";
inline constexpr const char* kSettingsFile = "settings.json";
inline constexpr const char* kTableFolder = "tables/";
inline constexpr const char* kTableVersion = "1.0.0";
inline constexpr const char* kArchiveFolder = "addressable/";
inline constexpr const char* kArchiveVersion = "1.0.0";
inline constexpr const char* kAppcastFile = "update/appcast.xml";
// The release page the update feed links to (beside the feed; addresses in the feed are relative
// to it).
inline constexpr const char* kReleasePageFile = "update/index.html";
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
std::string appcastXml();
std::string releasePageHtml();

// Writes the settings document, the catalogs under table path + version and the update feed.
void writeCatalogs(const OutputRoots& out);

}  // namespace assetgen
