#pragma once

#include <optional>
#include <vector>

#include "model/fluzz_name.h"
#include "service/init_json_service_data.h"

namespace fluzz {

// The pets' display names of "/Fluzz_Name.json". A later load appends to the list.
class FluzzNameService : public InitJsonServiceData {
 public:
  FluzzNameService() = default;
  FluzzNameService(const FluzzNameService&) = delete;
  FluzzNameService& operator=(const FluzzNameService&) = delete;

  void initData(const nlohmann::json& list) override;

  const std::vector<FluzzName>& list() const { return _list; }
  // The first name whose collectID equals `id`.
  std::optional<FluzzName> getNameByCollectId(const QString& id) const;

 private:
  std::vector<FluzzName> _list;
};

}  // namespace fluzz
