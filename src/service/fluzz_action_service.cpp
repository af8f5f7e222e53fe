/*
 * Keeps action records and finds them by a part of their name, choosing at random when one is
 * wanted from several matches.
 */
#include "service/fluzz_action_service.h"

#include "utils/log.h"
#include "utils/random.h"

namespace fluzz {

// Adds to the list instead of replacing it, so a second load puts its records after the first
// ones. Parsing finishes first, so a bad record adds nothing.
void FluzzActionService::initData(const nlohmann::json& list) {
  std::vector<FluzzAction> parsed;
  parsed.reserve(list.size());
  for (const auto& e : list) parsed.push_back(FluzzAction::fromJson(e));
  _list.insert(_list.end(), parsed.begin(), parsed.end());
}

std::vector<FluzzAction> FluzzActionService::getActions(const QString& fragment) const {
  std::vector<FluzzAction> found;
  for (const auto& a : _list) {
    if (a.actionName.contains(fragment, Qt::CaseSensitive)) found.push_back(a);
  }
  return found;
}

std::optional<FluzzAction> FluzzActionService::getAction(const QString& fragment) const {
  std::vector<FluzzAction> found = getActions(fragment);
  if (found.empty()) {
    logConsole(QStringLiteral("FluzzAction.getAction 未取得任何動作: ") + fragment);
    return std::nullopt;
  }
  Random random;
  // The empty case has returned above, so the bound passed to nextInt is at least 1.
  return found[static_cast<size_t>(random.nextInt(static_cast<int>(found.size())))];
}

}  // namespace fluzz
