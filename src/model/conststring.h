#pragma once

#include <QMap>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

namespace fluzz {

// One localised text, an element of "/conststring.json".
struct Conststring {
  QString id;  // text key
  QString en;
  QString zhTw;  // JSON key "zh_tw", or "zh-tw" when "zh_tw" is absent or null

  // Throws FormatError on the first broken field rule.
  static Conststring fromJson(const nlohmann::json& element);
  // The record with all three texts empty.
  static Conststring defaultValue() { return {}; }
  // The first record of `list` with this id, else the empty record.
  static Conststring getObjectById(const QString& id, const std::vector<Conststring>& list);

  // The language-lookup form: keys "id", "en", "zhTw".
  QMap<QString, QString> toMap() const;
};

}  // namespace fluzz
