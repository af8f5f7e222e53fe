#pragma once

#include <optional>
#include <vector>

#include "model/fluzz_action.h"
#include "service/init_json_service_data.h"

namespace fluzz {

// The action sets of "/Fluzz_Action.json". A later load appends to the list.
class FluzzActionService : public InitJsonServiceData {
 public:
  FluzzActionService() = default;
  FluzzActionService(const FluzzActionService&) = delete;
  FluzzActionService& operator=(const FluzzActionService&) = delete;

  void initData(const nlohmann::json& list) override;

  const std::vector<FluzzAction>& list() const { return _list; }
  // Every set whose name contains `fragment` (case-sensitive), in list order.
  std::vector<FluzzAction> getActions(const QString& fragment) const;
  // One of getActions(fragment), chosen uniformly by a fresh generator; none (with the console
  // line "FluzzAction.getAction 未取得任何動作: " + fragment) when no name matches.
  std::optional<FluzzAction> getAction(const QString& fragment) const;

 private:
  std::vector<FluzzAction> _list;
};

}  // namespace fluzz
