#pragma once

#include <QHash>
#include <QStringList>
#include <vector>

#include "model/fluzz_upgrade_set.h"
#include "service/init_json_service_data.h"

namespace fluzz {

// The unlock sets of "/Fluzz_UpgradeSet.json", reached by the pet ids they list. The map is
// in insertion order of the ids; a later set replaces an earlier one for the same id.
class FluzzUpgradeSetService : public InitJsonServiceData {
 public:
  FluzzUpgradeSetService() = default;
  FluzzUpgradeSetService(const FluzzUpgradeSetService&) = delete;
  FluzzUpgradeSetService& operator=(const FluzzUpgradeSetService&) = delete;

  void initData(const nlohmann::json& list) override;

  // The set that lists `fluzzId` (ids are matched exactly, spaces included).
  const FluzzUpgradeSet* setFor(const QString& fluzzId) const;
  // The ids in insertion order.
  const QStringList& fluzzIds() const { return _order; }

 private:
  QStringList _order;
  QHash<QString, FluzzUpgradeSet> _byId;
};

}  // namespace fluzz
