#pragma once

#include <QHash>
#include <vector>

#include "model/fluzz_info.h"
#include "service/init_json_service_data.h"

namespace fluzz {

// The pet designs of "/Fluzz_Info.json" by pet id, in document order. A later load updates
// designs with known ids in place and appends new ones.
class FluzzInfoService : public InitJsonServiceData {
 public:
  FluzzInfoService() = default;
  FluzzInfoService(const FluzzInfoService&) = delete;
  FluzzInfoService& operator=(const FluzzInfoService&) = delete;

  // Every element must have a string "id"; a later element with the same id replaces the
  // earlier one.
  void initData(const nlohmann::json& list) override;

  // All designs in insertion order.
  const std::vector<FluzzInfo>& all() const { return _infos; }
  const FluzzInfo* find(const QString& id) const;
  // The design itself, for the run-time flag `isRestore`.
  FluzzInfo* find(const QString& id);
  bool contains(const QString& id) const { return _index.contains(id); }
  size_t size() const { return _infos.size(); }

 private:
  std::vector<FluzzInfo> _infos;
  QHash<QString, size_t> _index;
};

}  // namespace fluzz
