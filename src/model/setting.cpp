/*
 * Picks the remote settings record out of a settings document and checks its fields. fromDocument
 * goes from the document to its "Public" array and hands the first element to fromJson; further
 * elements are ignored. A missing mandatory piece throws at either step.
 */
#include "model/setting.h"

#include "model/json_rules.h"

namespace fluzz {

Setting Setting::fromJson(const nlohmann::json& e) {
  using namespace json_rules;
  requireObject(e, "settings object");
  Setting s;
  s.accountServerUrl = requiredString(e, "accountServerUrl");
  s.gameServerUrl = requiredString(e, "gameServerUrl");
  // JSON keys are case-sensitive: the two keys above start in lower case, the rest with a capital.
  s.clientVersion = requiredString(e, "ClientVersion");
  s.addressablePath = requiredString(e, "AddressablePath");
  s.addressableVer = requiredString(e, "AddressableVer");
  s.tablePath = requiredString(e, "TablePath");
  s.tableVer = requiredString(e, "TableVer");
  s.mailPath = requiredString(e, "MailPath");
  s.gameAchievementWebUrl = requiredString(e, "ArchieveUrl");
  s.downloadUrl = requiredString(e, "DownloadUrl");
  s.status = requiredInt(e, "Status");
  // The one optional field: absent or null leaves updateUrl without a value, which differs from
  // the empty text that "" gives.
  if (auto it = e.find("UpdateUrl"); it != e.end() && !it->is_null()) {
    if (!it->is_string()) throw FormatError("\"UpdateUrl\" must be a string or null");
    s.updateUrl = qs(it->get_ref<const std::string&>());
  }
  return s;
}

Setting Setting::fromDocument(const nlohmann::json& document) {
  if (!document.is_object()) throw FormatError("the settings document is not a JSON object");
  auto it = document.find("Public");
  if (it == document.end() || !it->is_array())
    throw FormatError("the settings document has no \"Public\" array");
  // Has to come before front(), which is undefined on an empty array.
  if (it->empty()) throw FormatError("the \"Public\" array of the settings document is empty");
  return fromJson(it->front());
}

}  // namespace fluzz
