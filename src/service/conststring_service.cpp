/*
 * Parses the whole document before replacing the list, so a record that throws leaves the old
 * texts in place.
 */
#include "service/conststring_service.h"

namespace fluzz {

void ConststringService::initData(const nlohmann::json& list) {
  std::vector<Conststring> parsed;
  parsed.reserve(list.size());
  for (const auto& e : list) parsed.push_back(Conststring::fromJson(e));
  _list = std::move(parsed);
}

}  // namespace fluzz
