// Field rules of the catalog records: one table of accepted and rejected elements per record.
#include <gtest/gtest.h>

#include "model/conststring.h"
#include "model/fluzz_action.h"
#include "model/fluzz_info.h"
#include "model/fluzz_name.h"
#include "model/fluzz_upgrade_set.h"
#include "model/game_parameter.h"
#include "model/json_rules.h"
#include "model/setting.h"
#include "utils/clock.h"

using nlohmann::json;

namespace fluzz {
namespace {

// Checks which JSON elements the record parsers accept and what the parsed fields then hold. Apart
// from the key-mapping test, each test starts from an element that parses, derives variants
// through with() and without(), and passes the rows to runCases(), which expects either no
// exception or a FormatError. Assertions after the table cover what a pass or fail row cannot
// show, such as defaults, renamed keys and fallbacks. The upgrade-set test also installs a fixed
// clock, which it has to clear before it ends.
struct RuleCase {
  const char* name;
  json element;
  bool ok;
};

// Takes the parser as a callable, so each record's static fromJson fits. The trace adds the row's
// name to a failure, and the EXPECT macros let the remaining rows run after one fails. An
// unrelated exception type fails a rejected row just as a missing exception does.
template <typename Parse>
void runCases(const std::vector<RuleCase>& cases, Parse parse) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ok) {
      EXPECT_NO_THROW(parse(c.element));
    } else {
      EXPECT_THROW(parse(c.element), FormatError);
    }
  }
}

// Gives each part key its own name plus _anim, so a test can tell which key a parsed part came
// from. No _loop key is set, which lets the same element show the default of the loop flags.
json validAction() {
  json e = {{"action_name", "idle_idle_1"}};
  for (const char* k : {"body", "face", "mood", "effectTop", "effectBot", "talk", "appear", "food", "poo"}) {
    e[k] = std::string(k) + "_anim";
  }
  return e;
}

json validParams() {
  json e;
  // Values follow the order of the list: idleTimeMin gets 1, countGameTimeInterval 18 and
  // maxGachaCount 19. The game parameter test asserts some of these numbers, so inserting or
  // moving a key changes what it must expect.
  int v = 1;
  for (const char* k :
       {"idleTimeMin", "idleTimeMax", "hungryProbability", "pooProbability", "idleProbability",
        "walkProbability", "runProbability", "wildProbability", "walkSpeed", "runSpeed", "wildSpeed",
        "walkRadius", "runRadius", "wildRadius", "stayActionNumberMax", "stayActionDuration",
        "displayCharacterMaxNumber", "countGameTimeInterval", "maxGachaCount"}) {
    e[k] = v++;
  }
  return e;
}

// The base is taken by value, so the caller's element stays unchanged and calls can be nested. An
// absent key is added and a present one is overwritten.
json with(json base, const char* key, json value) {
  base[key] = std::move(value);
  return base;
}
// Erasing a key that is not there leaves the copy as it was, so a misspelled key would quietly
// test the unmodified element.
json without(json base, const char* key) {
  base.erase(key);
  return base;
}

TEST(FluzzInfoRecord, StringOrEmptyAndHandIndexRules) {
  const json base = {{"id", "fluzz_001"}, {"body", "fluzz_body_001"}, {"handIndex", 2}};
  // Text fields treat null and absent alike but reject other JSON types. handIndex is looser,
  // taking numbers, null and numeric text, yet it still refuses words and booleans.
  runCases(
      {
          {"valid", base, true},
          {"null string gives empty", with(base, "hat", nullptr), true},
          {"absent string gives empty", without(base, "body"), true},
          {"number where a string belongs", with(base, "hat", 3), false},
          {"boolean where a string belongs", with(base, "face", true), false},
          {"object where a string belongs", with(base, "talk", json::object()), false},
          {"handIndex text", with(base, "handIndex", "2"), true},
          {"handIndex real", with(base, "handIndex", 1.5), true},
          {"handIndex null", with(base, "handIndex", nullptr), true},
          {"handIndex words", with(base, "handIndex", "left"), false},
          {"handIndex boolean", with(base, "handIndex", true), false},
          {"element not an object", json::array({1}), false},
      },
      FluzzInfo::fromJson);

  EXPECT_DOUBLE_EQ(FluzzInfo::fromJson(base).handIndex, 2.0);
  // Numeric text converts to the same value as the number, while a missing handIndex becomes 0.0
  // instead of an error.
  EXPECT_DOUBLE_EQ(FluzzInfo::fromJson(with(base, "handIndex", "2")).handIndex, 2.0);
  EXPECT_DOUBLE_EQ(FluzzInfo::fromJson(without(base, "handIndex")).handIndex, 0.0);
  EXPECT_DOUBLE_EQ(FluzzInfo::fromJson(with(base, "handIndex", 1.5)).handIndex, 1.5);
  const FluzzInfo info = FluzzInfo::fromJson(with(base, "hat", nullptr));
  EXPECT_EQ(info.hat, QString());
  EXPECT_EQ(info.body, QStringLiteral("fluzz_body_001"));
  EXPECT_FALSE(info.isRestore);
}

TEST(FluzzInfoRecord, ReadsEveryKey) {
  json e;
  const char* keys[] = {"id",
                        "name",
                        "collider_Adjust",
                        "body",
                        "body_Anim",
                        "face",
                        "face_Anim",
                        "face_decoration",
                        "face_decoration_Anim",
                        "hat",
                        "hat_Anim",
                        "clothes",
                        "clothes_Anim",
                        "back",
                        "back_hierarchy",
                        "back_Anim",
                        "right_hand_item",
                        "right_hand_item_Anim",
                        "fluzz_acc_top",
                        "fluzz_acc_top_Anim",
                        "fluzz_acc_body",
                        "fluzz_acc_body_Anim",
                        "fluzz_acc_bot",
                        "fluzz_acc_bot_Anim",
                        "mood",
                        "mood_Anim",
                        "efx_bot",
                        "efx_bot_Anim",
                        "efx_top",
                        "efx_top_Anim",
                        "efx_appears",
                        "efx_appears_Anim",
                        "talk",
                        "talk_Anim",
                        "food",
                        "food_Anim",
                        "poo",
                        "poo_Anim"};
  // Each value is derived from its key, so two fields read from each other's keys would show up:
  // back_hierarchy must arrive as v_back_hierarchy in backHierarchy and nowhere else.
  for (const char* k : keys) e[k] = std::string("v_") + k;
  const FluzzInfo r = FluzzInfo::fromJson(e);
  // Runs parallel to keys: entry i here must be the field that is filled from keys[i], so a new
  // key needs its field at the same position.
  const QString got[] = {r.id,
                         r.name,
                         r.colliderAdjust,
                         r.body,
                         r.bodyAnim,
                         r.face,
                         r.faceAnim,
                         r.faceDecoration,
                         r.faceDecorationAnim,
                         r.hat,
                         r.hatAnim,
                         r.clothes,
                         r.clothesAnim,
                         r.back,
                         r.backHierarchy,
                         r.backAnim,
                         r.rightHandItem,
                         r.rightHandItemAnim,
                         r.fluzzAccTop,
                         r.fluzzAccTopAnim,
                         r.fluzzAccBody,
                         r.fluzzAccBodyAnim,
                         r.fluzzAccBot,
                         r.fluzzAccBotAnim,
                         r.mood,
                         r.moodAnim,
                         r.efxBot,
                         r.efxBotAnim,
                         r.efxTop,
                         r.efxTopAnim,
                         r.efxAppears,
                         r.efxAppearsAnim,
                         r.talk,
                         r.talkAnim,
                         r.food,
                         r.foodAnim,
                         r.poo,
                         r.pooAnim};
  // Has to be an ASSERT, because the loop below indexes both arrays by the length of keys and
  // would run past the end of a shorter got.
  ASSERT_EQ(std::size(keys), std::size(got));
  for (size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(got[i], QStringLiteral("v_") + QString::fromLatin1(keys[i])) << keys[i];
  }
}

// Unlike the info record, the animation strings here are required, so null and missing both fail.
// The loop flags are lenient about type: a boolean or number parses without error.
TEST(FluzzActionRecord, RequiredStringsAndTextFlags) {
  const json base = validAction();
  runCases(
      {
          {"valid", base, true},
          {"missing action_name", without(base, "action_name"), false},
          {"null body", with(base, "body", nullptr), false},
          {"missing poo", without(base, "poo"), false},
          {"number talk", with(base, "talk", 1), false},
          {"boolean loop is fine", with(base, "body_loop", true), true},
          {"number loop is fine", with(base, "face_loop", 1), true},
      },
      FluzzAction::fromJson);

  // Only the exact lowercase text "true" turns looping on among the forms tried. A JSON boolean
  // true is accepted but leaves the flag false, as do "TRUE" and an absent key.
  EXPECT_TRUE(FluzzAction::fromJson(with(base, "body_loop", "true")).body.loop);
  EXPECT_FALSE(FluzzAction::fromJson(with(base, "body_loop", true)).body.loop);
  EXPECT_FALSE(FluzzAction::fromJson(with(base, "body_loop", "TRUE")).body.loop);
  EXPECT_FALSE(FluzzAction::fromJson(base).body.loop);
  const FluzzAction a = FluzzAction::fromJson(with(base, "appear_loop", "true"));
  EXPECT_EQ(a.actionName, QStringLiteral("idle_idle_1"));
  // Stops the test before the next line dereferences the result, since forPart can come back
  // empty, as it does for hat at the end.
  ASSERT_TRUE(a.forPart(FluzzPartType::efxAppear));
  EXPECT_TRUE(a.forPart(FluzzPartType::efxAppear)->loop);
  // Part types and JSON keys differ in name: talk feeds charTalk, effectTop feeds efxTop and
  // appear feeds efxAppear.
  EXPECT_EQ(a.forPart(FluzzPartType::charTalk)->animation, QStringLiteral("talk_anim"));
  EXPECT_EQ(a.forPart(FluzzPartType::efxTop)->animation, QStringLiteral("effectTop_anim"));
  EXPECT_FALSE(a.forPart(FluzzPartType::hat));
}

TEST(FluzzNameRecord, RulesAndMapForm) {
  const json base = {{"collectID", "fluzz_001"}, {"en", "Puff"}, {"zh_tw", "泡芙"}};
  runCases(
      {
          {"valid", base, true},
          {"missing zh_tw", without(base, "zh_tw"), false},
          {"zh-tw is not accepted for names", with(without(base, "zh_tw"), "zh-tw", "泡芙"), false},
          {"number id", with(base, "collectID", 1), false},
          {"null en", with(base, "en", nullptr), false},
      },
      FluzzName::fromJson);
  // The map form renames the Chinese key from zh_tw to zhTw, so the output is not in the shape
  // that fromJson reads.
  const auto map = FluzzName::fromJson(base).toJson();
  EXPECT_EQ(map.value("zhTw"), QStringLiteral("泡芙"));
  EXPECT_EQ(map.value("collectID"), QStringLiteral("fluzz_001"));
  EXPECT_FALSE(map.contains("zh_tw"));
}

TEST(ConststringRecord, ChineseKeyFallback) {
  const json base = {{"id", "Hello"}, {"en", "Hello"}, {"zh_tw", "你好"}};
  // zh-tw is consulted when zh_tw is absent or null, and the record is rejected if neither yields
  // text. Names have no such fallback.
  runCases(
      {
          {"valid", base, true},
          {"zh-tw only", with(without(base, "zh_tw"), "zh-tw", "您好"), true},
          {"zh_tw null falls back", with(with(base, "zh_tw", nullptr), "zh-tw", "您好"), true},
          {"neither", without(base, "zh_tw"), false},
          {"zh_tw null and no zh-tw", with(base, "zh_tw", nullptr), false},
          {"zh_tw a number", with(base, "zh_tw", 5), false},
          {"missing en", without(base, "en"), false},
          {"missing id", without(base, "id"), false},
      },
      Conststring::fromJson);
  EXPECT_EQ(Conststring::fromJson(with(without(base, "zh_tw"), "zh-tw", "您好")).zhTw,
            QStringLiteral("您好"));
  // With both spellings present, zh_tw wins.
  EXPECT_EQ(Conststring::fromJson(with(base, "zh-tw", "您好")).zhTw, QStringLiteral("你好"));
  EXPECT_EQ(Conststring::fromJson(base).toMap().value("zhTw"), QStringLiteral("你好"));

  // Two entries share the id "a" on purpose: the lookup must return the first one, A1. An unknown
  // id gives a record with empty fields instead of an exception.
  const std::vector<Conststring> list = {{"a", "A1", "甲1"}, {"b", "B", "乙"}, {"a", "A2", "甲2"}};
  EXPECT_EQ(Conststring::getObjectById("a", list).en, QStringLiteral("A1"));
  const Conststring none = Conststring::getObjectById("zz", list);
  EXPECT_TRUE(none.id.isEmpty() && none.en.isEmpty() && none.zhTw.isEmpty());
}

TEST(FluzzUpgradeSetRecord, LocalTimesAndRules) {
  // The clock must be installed before any parsing, because an empty time is filled in from it.
  // Holding it still makes that value exact.
  auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
  Clock::install(clock);
  // Times use slashes in the date and a colon between date and time. An empty string is valid and
  // means the current time, whereas null is rejected.
  const json base = {{"productCode", "set_a"},
                     {"startTime", "2025/12/24:18:30:05"},
                     {"endTime", ""},
                     {"unlockFluzz", "fluzz_001, fluzz_002"}};
  runCases(
      {
          {"valid", base, true},
          {"dashed date", with(base, "startTime", "2025-12-24 18:30:05"), false},
          {"date only", with(base, "endTime", "2025/12/24"), false},
          {"null time", with(base, "startTime", nullptr), false},
          {"number time", with(base, "endTime", 20251224), false},
          {"impossible date", with(base, "startTime", "2025/13/40:10:00:00"), false},
          {"missing unlockFluzz", without(base, "unlockFluzz"), false},
          {"missing productCode", without(base, "productCode"), false},
      },
      FluzzUpgradeSet::fromJson);
  const FluzzUpgradeSet s = FluzzUpgradeSet::fromJson(base);
  EXPECT_EQ(s.startTime, QDateTime(QDate(2025, 12, 24), QTime(18, 30, 5)));
  // Checked separately because QDateTime equality compares instants: on a machine set to UTC, a
  // UTC value would also pass the comparison above.
  EXPECT_EQ(s.startTime.timeSpec(), Qt::LocalTime);
  EXPECT_EQ(s.endTime, clock->now());
  EXPECT_EQ(s.unlockFluzz, QStringLiteral("fluzz_001, fluzz_002"));
  // Clears the fixed clock so that later tests in this process do not run against March 2026.
  Clock::install(nullptr);
}

TEST(GameParameterRecord, EveryKeyIsARequiredInteger) {
  const json base = validParams();
  std::vector<RuleCase> cases = {{"valid", base, true},
                                 {"large integer", with(base, "walkSpeed", 9007199254740993LL), true},
                                 {"negative integer", with(base, "walkSpeed", -3), true}};
  std::vector<std::string> names;
  for (const auto& [key, value] : base.items()) {
    (void)value;
    names.push_back(key);
  }
  // Owns the row names, since RuleCase keeps only a const char*. It therefore has to outlive the
  // runCases() call.
  std::vector<std::string> labels;
  // Reserves room for five labels per key: four wrong types and one missing. Without it a
  // push_back could reallocate and move the strings, leaving earlier c_str() pointers dangling.
  labels.reserve(names.size() * 5);
  for (const auto& key : names) {
    // The type is what counts, not the value: 2.0 is a whole number but is stored as a real, so it
    // is rejected like text, null and boolean.
    for (auto [label, bad] : std::initializer_list<std::pair<const char*, json>>{
             {"real", 2.0}, {"text", "2"}, {"null", nullptr}, {"bool", true}}) {
      labels.push_back(key + " " + label);
      cases.push_back({labels.back().c_str(), with(base, key.c_str(), bad), false});
    }
    labels.push_back(key + " missing");
    cases.push_back({labels.back().c_str(), without(base, key.c_str()), false});
  }
  runCases(cases, GameParameter::fromJson);
  // 9007199254740993 is 2^53 + 1, which a double cannot hold. Passing through one would give
  // 9007199254740992, so this proves the value stays an integer throughout.
  const GameParameter p = GameParameter::fromJson(with(base, "maxGachaCount", 9007199254740993LL));
  EXPECT_EQ(p.idleTimeMin, 1);
  EXPECT_EQ(p.countGameTimeInterval, 18);
  EXPECT_EQ(p.maxGachaCount, 9007199254740993LL);
}

TEST(SettingRecord, DocumentRules) {
  const json element = {{"accountServerUrl", "http://a"},
                        {"gameServerUrl", "http://g"},
                        {"ClientVersion", "2.1.0"},
                        {"AddressablePath", "http://c/spine"},
                        {"AddressableVer", "/v3"},
                        {"TablePath", "http://c/tables"},
                        {"TableVer", "/v7"},
                        {"MailPath", "m"},
                        {"ArchieveUrl", "http://w"},
                        {"DownloadUrl", "d"},
                        {"Status", 1},
                        {"UpdateUrl", nullptr}};
  // Status must be a JSON integer, so 1.0 fails. UpdateUrl is optional: null or absent leaves it
  // without a value, but a wrong type is still an error.
  runCases(
      {
          {"valid", element, true},
          {"status real", with(element, "Status", 1.0), false},
          {"status text", with(element, "Status", "1"), false},
          {"missing TableVer", without(element, "TableVer"), false},
          {"update url absent", without(element, "UpdateUrl"), true},
          {"update url number", with(element, "UpdateUrl", 3), false},
      },
      Setting::fromJson);
  const json second = with(element, "ClientVersion", "9.9.9");
  // The inner braces hold two objects, so the JSON library builds an array from them. The settings
  // come from its first element, hence version 2.1.0 and not 9.9.9.
  const Setting s = Setting::fromDocument({{"Public", {element, second}}});
  EXPECT_EQ(s.clientVersion, QStringLiteral("2.1.0"));
  EXPECT_EQ(s.gameAchievementWebUrl, QStringLiteral("http://w"));
  EXPECT_FALSE(s.updateUrl.has_value());
  EXPECT_EQ(Setting::fromJson(with(element, "UpdateUrl", "http://u")).updateUrl, QStringLiteral("http://u"));
  // A document is refused when Public is missing, is not an array or is an empty array, and when
  // the top level is itself an array.
  EXPECT_THROW(Setting::fromDocument(json::object()), FormatError);
  EXPECT_THROW(Setting::fromDocument({{"Public", json::object()}}), FormatError);
  EXPECT_THROW(Setting::fromDocument({{"Public", json::array()}}), FormatError);
  EXPECT_THROW(Setting::fromDocument(json::array({element})), FormatError);
  // A Setting that was never parsed already has status 1, with its text empty.
  const Setting def;
  EXPECT_EQ(def.status, 1);
  EXPECT_TRUE(def.tablePath.isEmpty());
}

}  // namespace
}  // namespace fluzz
