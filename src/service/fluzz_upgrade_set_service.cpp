/*
 * Parses every set first, then files a copy under each pet id in its comma-separated list.
 */
#include "service/fluzz_upgrade_set_service.h"

namespace fluzz {

void FluzzUpgradeSetService::initData(const nlohmann::json& list) {
  std::vector<FluzzUpgradeSet> sets;
  sets.reserve(list.size());
  for (const auto& e : list) sets.push_back(FluzzUpgradeSet::fromJson(e));
  for (const auto& set : sets) {
    for (const QString& id : set.unlockFluzz.split(QLatin1Char(','))) {
      // Checked before the insert, which would make it true; a replaced id keeps its first
      // position in the order.
      if (!_byId.contains(id)) _order.push_back(id);
      _byId.insert(id, set);
    }
  }
}

const FluzzUpgradeSet* FluzzUpgradeSetService::setFor(const QString& fluzzId) const {
  auto it = _byId.constFind(fluzzId);
  return it == _byId.constEnd() ? nullptr : &*it;
}

}  // namespace fluzz
