#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace fluzz {

// The start-up mode of the settings service; there is only the public document.
enum class SettingServiceMode { Public };

// The remote settings: the first element of the "Public" array of the settings document.
struct Setting {
  QString accountServerUrl;
  QString gameServerUrl;
  QString clientVersion;          // newest client version, dotted
  QString addressablePath;        // base address of the skeleton archive
  QString addressableVer;         // archive version, also a path piece
  QString tablePath;              // base address of the catalog documents
  QString tableVer;               // catalog version, a path piece
  QString mailPath;               // kept, not used
  QString gameAchievementWebUrl;  // JSON "ArchieveUrl"
  QString downloadUrl;            // kept, not used
  qint64 status = 1;              // 0 = server maintenance
  std::optional<QString> updateUrl;

  // Throws FormatError on the first broken field rule.
  static Setting fromJson(const nlohmann::json& element);
  // The first element of the array under "Public" of a whole settings document; throws
  // FormatError when there is no such array or element.
  static Setting fromDocument(const nlohmann::json& document);
};

}  // namespace fluzz
