/*
 * Ties achievement types to their texts and holds the user's progress. A type's numeric value is
 * both its index in the name table and its counter's slot, so the name, index and action lookups
 * all rest on the enum and the table having the same order. Catalog entries go through a separate
 * table with its own spellings. Progress starts in fresh and travels to and from JSON through the
 * condition's two converters.
 */
#include "api/game_achievement.h"

#include <map>

#include "model/json_rules.h"

namespace fluzz {

// Entry i must name enumerator i, so a type added to the enum needs its name at the same place
// here. The array size stops an extra name at compile time, but a missing one would leave a null
// pointer in the last entry, where "unknown" belongs.
const std::array<const char*, kAchievementTypeCount>& gameAchievementTypeNames() {
  static const std::array<const char*, kAchievementTypeCount> names = {
      "cleanPoo",    "feed",         "collision",   "ghost",          "dizzy",       "recycle",
      "touch",       "drag",         "callFluzz",   "walkDistance",   "roll",        "flyDistance",
      "fluzz034",    "swoop",        "stack",       "fluzzCount",     "fluzzStack",  "idleIdle1",
      "idleIdle2",   "idleIdle3",    "idleIdle4",   "idleIdle5",      "idleIdle6",   "idleFull1",
      "idleFull2",   "walk1",        "walk2",       "walk3",          "walk4",       "walk5",
      "walk6",       "run1",         "run2",        "run3",           "run4",        "run5",
      "run6",        "run7",         "run8",        "run9",           "wild1",       "wild2",
      "wild3",       "wild4",        "wild5",       "roll1",          "roll2",       "roll3",
      "roll4",       "roll5",        "air",         "fall",           "hit1",        "hit2",
      "hit3",        "hit4",         "hit5",        "hit6",           "hit7",        "pet1",
      "pet2",        "pet3",         "pet4",        "pet5",           "prone1",      "prone2",
      "prone3",      "prone4",       "catchUp1",    "catchUp2",       "catchUp3",    "catchUp4",
      "stackFog1",   "stackDown1",   "stackDown2",  "stackDown3",     "foodAppear1", "foodAppear2",
      "foodAppear3", "foodAppear4",  "chew",        "enjoy1",         "enjoy2",      "enjoy3",
      "pooing",      "waitCleanPoo", "pooRemoving", "pooRemoveAfter", "dizzyDizzy",  "dizzySoul",
      "dizzy1",      "dizzy2",       "dizzy3",      "dizzy4",         "unknown",
  };
  return names;
}

QString gameAchievementTypeName(GameAchievementType type) {
  return QString::fromLatin1(gameAchievementTypeNames()[static_cast<size_t>(type)]);
}

GameAchievementType gameAchievementTypeAt(int index) {
  // Checked before the cast, so the result can always index the name table: 94 is unknown itself,
  // while -1 and 95 are turned into it.
  if (index < 0 || index >= kAchievementTypeCount) return GameAchievementType::unknown;
  return static_cast<GameAchievementType>(index);
}

std::optional<GameAchievementType> gameAchievementTypeForAction(const QString& actionName) {
  // A copy, since remove edits in place. "call_fluzz" becomes "callfluzz", which equals callFluzz
  // at slot 8 once letter case is ignored.
  QString wanted = actionName;
  wanted.remove(QLatin1Char('_'));
  // The loop ends before slot 94, so an action called "unknown" matches nothing and gives no type.
  for (int i = 0; i < kAchievementSlots; ++i) {
    const auto type = static_cast<GameAchievementType>(i);
    if (type == GameAchievementType::recycle) continue;
    if (wanted.compare(QLatin1String(gameAchievementTypeNames()[static_cast<size_t>(i)]),
                       Qt::CaseInsensitive) == 0) {
      return type;
    }
  }
  return std::nullopt;
}

// The match is exact, with letter case and underscores kept: "Feed" finds feed, but "feed" gives
// unknown. Unlike the action lookup, this one can return recycle.
GameAchievementType gameAchievementTypeFromCatalog(const std::string& text) {
  static const std::map<std::string, GameAchievementType> table = {
      {"Clean_poo", GameAchievementType::cleanPoo},
      {"Feed", GameAchievementType::feed},
      {"Collision", GameAchievementType::collision},
      {"Ghost", GameAchievementType::ghost},
      {"Dizzy", GameAchievementType::dizzy},
      {"Recycle", GameAchievementType::recycle},
      {"Touch", GameAchievementType::touch},
      {"Drag", GameAchievementType::drag},
      {"Call_fluzz", GameAchievementType::callFluzz},
      {"WalkDistance", GameAchievementType::walkDistance},
      {"Roll", GameAchievementType::roll},
      {"FlyDistance", GameAchievementType::flyDistance},
      {"fluzz_034", GameAchievementType::fluzz034},
  };
  auto it = table.find(text);
  return it == table.end() ? GameAchievementType::unknown : it->second;
}

GameAchievement GameAchievement::fromJson(const nlohmann::json& element) {
  json_rules::requireObject(element, "GameAchievement");
  GameAchievement a;
  a.type = gameAchievementTypeFromCatalog(json_rules::requiredString(element, "type").toStdString());
  a.id = static_cast<int>(json_rules::requiredInt(element, "id"));
  // Mark numbers are id − 1, so an id of 0 would point before the first mark.
  if (a.id < 1) throw FormatError("\"id\" must be 1 or more");
  // These three calls are made for their checks alone; the texts are not kept in the definition.
  json_rules::requiredString(element, "title");
  json_rules::requiredString(element, "desc");
  json_rules::requiredString(element, "method");
  auto n = element.find("unlock_number");
  if (n == element.end() || !n->is_number()) throw FormatError("\"unlock_number\" must be a number");
  // Kept as JSON, so an integer threshold stays an integer and a real keeps its fraction.
  a.unlockNumber = *n;
  return a;
}

GameAchievementCondition GameAchievementCondition::fresh(size_t marks) {
  GameAchievementCondition c;
  // Every slot gets an integer zero, so any type except unknown can index the list at once;
  // unknown, at 94, is one past its end.
  c.unlockNumber.assign(kAchievementSlots, nlohmann::json(0));
  c.get.assign(marks, 0);
  return c;
}

nlohmann::json GameAchievementCondition::toJson() const {
  nlohmann::json counters = nlohmann::json::array();
  for (const auto& v : unlockNumber) counters.push_back(v);
  return {{"unlock_number", std::move(counters)}, {"Get", get}};
}

GameAchievementCondition GameAchievementCondition::fromJson(const nlohmann::json& object) {
  if (!object.is_object()) throw std::runtime_error("achievement data is not an object");
  // A missing key throws the JSON library's own exception here, before the list checks below run.
  const auto& counters = object.at("unlock_number");
  const auto& marks = object.at("Get");
  if (!counters.is_array() || !marks.is_array())
    throw std::runtime_error("achievement data lists are missing");
  GameAchievementCondition c;
  for (const auto& v : counters) {
    if (!v.is_number()) throw std::runtime_error("\"unlock_number\" holds a value that is not a number");
    c.unlockNumber.push_back(v);
  }
  // Stricter than the counters: a real such as 1.0 passes as a counter but is refused as a mark.
  // The list keeps its stored length.
  for (const auto& v : marks) {
    if (!v.is_number_integer()) throw std::runtime_error("\"Get\" holds a value that is not an integer");
    c.get.push_back(v.get<int>());
  }
  return c;
}

}  // namespace fluzz
