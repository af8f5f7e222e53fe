/*
 * Parses the whole document before appending, so an element that throws leaves the list as it was.
 */
#include "service/fluzz_name_service.h"

namespace fluzz {

void FluzzNameService::initData(const nlohmann::json& list) {
  std::vector<FluzzName> parsed;
  parsed.reserve(list.size());
  for (const auto& e : list) parsed.push_back(FluzzName::fromJson(e));
  _list.insert(_list.end(), parsed.begin(), parsed.end());
}

std::optional<FluzzName> FluzzNameService::getNameByCollectId(const QString& id) const {
  // After a second load the earlier name for an id still wins.
  for (const auto& n : _list) {
    if (n.collectID == id) return n;
  }
  return std::nullopt;
}

}  // namespace fluzz
