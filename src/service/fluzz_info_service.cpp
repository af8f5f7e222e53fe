/*
 * Loads the pet catalog in two passes, first into local containers and then into the members, with
 * a hash from id to vector position for lookups. Positions stay valid because designs are replaced
 * or appended, never removed.
 */
#include "service/fluzz_info_service.h"

#include "model/json_rules.h"

namespace fluzz {

void FluzzInfoService::initData(const nlohmann::json& list) {
  // Build the document's own map first so a broken element leaves the service unchanged.
  std::vector<FluzzInfo> parsed;
  QHash<QString, size_t> parsedIndex;
  for (const auto& e : list) {
    json_rules::requireObject(e, "FluzzInfo element");
    const QString id = json_rules::requiredString(e, "id");
    FluzzInfo info = FluzzInfo::fromJson(e);
    if (auto it = parsedIndex.find(id); it != parsedIndex.end()) {
      // For the ids a, b, a the result is a, b, with the data of the last a.
      parsed[*it] = std::move(info);
    } else {
      parsedIndex.insert(id, parsed.size());
      parsed.push_back(std::move(info));
    }
  }
  for (auto& info : parsed) {
    if (auto it = _index.find(info.id); it != _index.end()) {
      _infos[*it] = std::move(info);
    } else {
      // The size before the push is the new design's position, so the insert comes first.
      _index.insert(info.id, _infos.size());
      _infos.push_back(std::move(info));
    }
  }
}

// The pointer can go stale when a later load grows the vector.
const FluzzInfo* FluzzInfoService::find(const QString& id) const {
  auto it = _index.find(id);
  return it == _index.end() ? nullptr : &_infos[*it];
}

FluzzInfo* FluzzInfoService::find(const QString& id) {
  auto it = _index.find(id);
  return it == _index.end() ? nullptr : &_infos[*it];
}

}  // namespace fluzz
