#pragma once

#include <QHash>
#include <optional>

#include "service/init_json_service_data.h"

namespace fluzz {

// The waiting times of "/Game_Time.json": id → minutes. A later load replaces the map.
class GameTimeService : public InitJsonServiceData {
 public:
  GameTimeService() = default;
  GameTimeService(const GameTimeService&) = delete;
  GameTimeService& operator=(const GameTimeService&) = delete;

  // Every element needs integer "id" and "GameTime"; a later element replaces an earlier one
  // with the same id. A broken element leaves the previous map in place.
  void initData(const nlohmann::json& list) override;

  // Minutes for `id`, 0 when the document has none (or was not loaded).
  qint64 getGameTimeMin(qint64 id) const;
  bool isLoaded() const { return _minutes.has_value(); }

 private:
  std::optional<QHash<qint64, qint64>> _minutes;
};

}  // namespace fluzz
