#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace fluzz {

// Display state of a collection entry, in index order.
enum class CollectState {
  played = 0,   // on screen
  unlock = 1,   // owned
  lock = 2,     // not owned
  unknown = 3,  // not owned, its unlock set has started
  none = 4,     // not owned, not offered yet
};

// One entry of the game server's collection answer.
struct Collect {
  QString accountId;
  QString collectId;             // pet id
  std::optional<QDateTime> cdt;  // unlock time; none for ""
  bool acquired = false;
  bool isLocked = false;
  bool isNewGain = false;
  CollectState state = CollectState::lock;

  // Throws FormatError on the first broken rule ("cdt" must be present; "state" when present
  // must be an index 0–4; absent "state" follows "acquired").
  static Collect fromJson(const nlohmann::json& element);
  nlohmann::json toJson() const;
};

}  // namespace fluzz
