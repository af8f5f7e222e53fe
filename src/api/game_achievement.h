#pragma once

#include <QString>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace fluzz {

// The achievement counters; the enumerator's value is the counter's slot. `unknown` has none.
enum class GameAchievementType {
  cleanPoo,
  feed,
  collision,
  ghost,
  dizzy,
  recycle,
  touch,
  drag,
  callFluzz,
  walkDistance,
  roll,
  flyDistance,
  fluzz034,
  swoop,
  stack,
  fluzzCount,
  fluzzStack,
  idleIdle1,
  idleIdle2,
  idleIdle3,
  idleIdle4,
  idleIdle5,
  idleIdle6,
  idleFull1,
  idleFull2,
  walk1,
  walk2,
  walk3,
  walk4,
  walk5,
  walk6,
  run1,
  run2,
  run3,
  run4,
  run5,
  run6,
  run7,
  run8,
  run9,
  wild1,
  wild2,
  wild3,
  wild4,
  wild5,
  roll1,
  roll2,
  roll3,
  roll4,
  roll5,
  air,
  fall,
  hit1,
  hit2,
  hit3,
  hit4,
  hit5,
  hit6,
  hit7,
  pet1,
  pet2,
  pet3,
  pet4,
  pet5,
  prone1,
  prone2,
  prone3,
  prone4,
  catchUp1,
  catchUp2,
  catchUp3,
  catchUp4,
  stackFog1,
  stackDown1,
  stackDown2,
  stackDown3,
  foodAppear1,
  foodAppear2,
  foodAppear3,
  foodAppear4,
  chew,
  enjoy1,
  enjoy2,
  enjoy3,
  pooing,
  waitCleanPoo,
  pooRemoving,
  pooRemoveAfter,
  dizzyDizzy,
  dizzySoul,
  dizzy1,
  dizzy2,
  dizzy3,
  dizzy4,
  unknown,
};

inline constexpr int kAchievementSlots = 94;  // every type before `unknown`
inline constexpr int kAchievementTypeCount = 95;

// The enumerator names in index order ("cleanPoo", ..., "unknown").
const std::array<const char*, kAchievementTypeCount>& gameAchievementTypeNames();
QString gameAchievementTypeName(GameAchievementType type);
// Type number `index` (0–94); anything else is `unknown`.
GameAchievementType gameAchievementTypeAt(int index);
// The type counted when the action `actionName` is played: the first type whose name equals the
// action's name with its underscores removed, letter case ignored; never `unknown` or `recycle`.
std::optional<GameAchievementType> gameAchievementTypeForAction(const QString& actionName);
// The catalog's "type" texts ("Clean_poo", "Feed", ...); any other text is `unknown`.
GameAchievementType gameAchievementTypeFromCatalog(const std::string& text);

// One achievement definition of the achievement catalog.
struct GameAchievement {
  GameAchievementType type = GameAchievementType::unknown;
  int id = 0;                   // from 1 upwards; mark number id − 1
  nlohmann::json unlockNumber;  // the threshold, a JSON number

  // Throws FormatError on the first broken rule.
  static GameAchievement fromJson(const nlohmann::json& element);
};

// The user's counters (one per slot; integers stay integers, reals keep their fraction) and
// reached marks.
struct GameAchievementCondition {
  std::vector<nlohmann::json> unlockNumber;
  std::vector<int> get;

  static GameAchievementCondition fresh(size_t marks);
  nlohmann::json toJson() const;
  // "unlock_number" must be a list of numbers and "Get" a list of integers; throws otherwise.
  static GameAchievementCondition fromJson(const nlohmann::json& object);
};

}  // namespace fluzz
