/*
 * Reads localised text records from JSON, finds one by id in a list, and gives a record back as a
 * map.
 */
#include "model/conststring.h"

#include "model/json_rules.h"

namespace fluzz {

Conststring Conststring::fromJson(const nlohmann::json& e) {
  using namespace json_rules;
  requireObject(e, "Conststring element");
  Conststring r;
  r.id = requiredString(e, "id");
  r.en = requiredString(e, "en");
  auto zh = e.find("zh_tw");
  // A null under "zh_tw" falls through to "zh-tw", but another wrong type does not: the number 5
  // under "zh_tw" fails even when "zh-tw" holds a string.
  if (zh == e.end() || zh->is_null()) zh = e.find("zh-tw");
  if (zh == e.end() || !zh->is_string()) throw FormatError("\"zh_tw\" (or \"zh-tw\") must be a string");
  r.zhTw = qs(zh->get_ref<const std::string&>());
  return r;
}

Conststring Conststring::getObjectById(const QString& id, const std::vector<Conststring>& list) {
  for (const auto& c : list) {
    if (c.id == id) return c;
  }
  return defaultValue();
}

QMap<QString, QString> Conststring::toMap() const {
  return {{QStringLiteral("id"), id}, {QStringLiteral("en"), en}, {QStringLiteral("zhTw"), zhTw}};
}

}  // namespace fluzz
