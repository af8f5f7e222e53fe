#pragma once

#include <QMap>
#include <QString>
#include <nlohmann/json.hpp>

namespace fluzz {

// A pet's display names, an element of "/Fluzz_Name.json".
struct FluzzName {
  QString collectID;  // pet id
  QString en;
  QString zhTw;  // JSON key "zh_tw"

  // Throws FormatError on the first broken field rule.
  static FluzzName fromJson(const nlohmann::json& element);
  // The language-lookup form: keys "collectID", "en", "zhTw".
  QMap<QString, QString> toJson() const;
};

}  // namespace fluzz
