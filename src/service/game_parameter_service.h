#pragma once

#include <optional>
#include <stdexcept>

#include "model/game_parameter.h"
#include "service/init_json_service_data.h"

namespace fluzz {

// The behaviour parameters: the first element of "/Game_Parameter.json". A later load
// replaces them.
class GameParameterService : public InitJsonServiceData {
 public:
  GameParameterService() = default;
  GameParameterService(const GameParameterService&) = delete;
  GameParameterService& operator=(const GameParameterService&) = delete;

  // Further elements are ignored; an empty document is a format error.
  void initData(const nlohmann::json& list) override;

  bool isLoaded() const { return _params.has_value(); }
  // Reading before the load is a programming error (std::logic_error).
  const GameParameter& params() const {
    if (!_params) throw std::logic_error("GameParameterService.params is read before the catalog was loaded");
    return *_params;
  }
  // Installs parameters directly; for tools and tests that run the game without a catalog.
  void setParams(const GameParameter& params) { _params = params; }

 private:
  std::optional<GameParameter> _params;
};

}  // namespace fluzz
