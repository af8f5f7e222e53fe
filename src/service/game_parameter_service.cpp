/*
 * Only the first element becomes the parameters; if fromJson() throws, the earlier ones stay.
 */
#include "service/game_parameter_service.h"

#include "model/json_rules.h"

namespace fluzz {

void GameParameterService::initData(const nlohmann::json& list) {
  if (list.empty()) throw FormatError("\"/Game_Parameter.json\" has no element");
  _params = GameParameter::fromJson(list.front());
}

}  // namespace fluzz
