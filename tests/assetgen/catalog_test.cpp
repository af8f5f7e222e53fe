// The generated catalogs load under the parse rules, name every text key the screens use, and
// their cross-references hold: every design's parts exist as files, every action set is found by
// exactly its own family of name fragments.

#include "generated_tree.h"

#include "model/conststring.h"
#include "model/fluzz_action.h"
#include "model/fluzz_info.h"
#include "model/fluzz_name.h"
#include "model/fluzz_part.h"
#include "model/fluzz_upgrade_set.h"
#include "model/game_parameter.h"
#include "model/setting.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace assetgen_test;
using nlohmann::json;

namespace {

// Reads one table and turns each element into a T, keeping file order and duplicates. Exceptions
// from reading or from T::fromJson pass through to the caller, which is what the EXPECT_NO_THROW
// checks rely on.
template <typename T>
std::vector<T> parseAll(const QString& file) {
  std::vector<T> out;
  const json doc = readJson(tablesDir() + "/" + file);
  // Does not stop the function: a document of the wrong kind is reported as a failure, and the
  // loop still runs over whatever it holds.
  EXPECT_TRUE(doc.is_array()) << file.toStdString();
  for (const json& element : doc) out.push_back(T::fromJson(element));
  return out;
}

// Reads and parses the table again on every call, so the tests share no state and can run alone or
// in any order. A test that needs the list twice keeps it in a local variable.
std::vector<fluzz::FluzzInfo> infos() {
  return parseAll<fluzz::FluzzInfo>("Fluzz_Info.json");
}
std::vector<fluzz::FluzzAction> actions() {
  return parseAll<fluzz::FluzzAction>("Fluzz_Action.json");
}

}  // namespace

// The row tables only have to parse here, and the tests below look at their contents. The
// parameters, waits and settings get their value checks in this test.
TEST(GeneratedCatalogs, EveryDocumentLoadsUnderTheParseRules) {
  EXPECT_NO_THROW(parseAll<fluzz::Conststring>("conststring.json"));
  EXPECT_NO_THROW(parseAll<fluzz::FluzzName>("Fluzz_Name.json"));
  EXPECT_NO_THROW(infos());
  EXPECT_NO_THROW(actions());
  EXPECT_NO_THROW(parseAll<fluzz::FluzzUpgradeSet>("Fluzz_UpgradeSet.json"));

  const json params = readJson(tablesDir() + "/Game_Parameter.json");
  // Must stop the test when it fails, because indexing a constant empty array is undefined.
  ASSERT_TRUE(params.is_array() && !params.empty());
  const fluzz::GameParameter p = fluzz::GameParameter::fromJson(params[0]);
  EXPECT_GT(p.countGameTimeInterval, 0);
  // The three probabilities have to fall strictly from idle to walk to hungry; two equal values
  // already fail.
  EXPECT_GT(p.idleProbability, p.walkProbability);
  EXPECT_GT(p.walkProbability, p.hungryProbability);
  // Equal bounds are allowed here, which gives an idle time of fixed length.
  EXPECT_LE(p.idleTimeMin, p.idleTimeMax);

  const json times = readJson(tablesDir() + "/Game_Time.json");
  ASSERT_TRUE(times.is_array() && !times.empty());
  // Starting from 0 makes the first wait positive as well. Waits of 60, 120, 300 pass, while 60,
  // 60 fails because each must be longer than the one before.
  long previous = 0;
  for (const json& t : times) {
    ASSERT_TRUE(t.at("id").is_number_integer());
    ASSERT_TRUE(t.at("GameTime").is_number_integer());
    EXPECT_GT(t.at("GameTime").get<long>(), previous) << "waits escalate";
    previous = t.at("GameTime").get<long>();
  }

  // Unlike the tables, the settings are parsed from the whole document and not from one array
  // element.
  const fluzz::Setting s = fluzz::Setting::fromDocument(readJson(contentDir() + "/settings.json"));
  EXPECT_EQ(s.status, 1);
  EXPECT_FALSE(s.accountServerUrl.isEmpty());
}

// Depends on the clock at the moment of the test: once the last start time in the table has
// passed, the check for a future set fails until the table gets a later one.
TEST(GeneratedCatalogs, UnlockSetsIncludeStartedOnesAndOneInTheFuture) {
  const auto sets = parseAll<fluzz::FluzzUpgradeSet>("Fluzz_UpgradeSet.json");
  // Taken once before the loop, so all sets are measured against the same instant.
  const QDateTime now = QDateTime::currentDateTime();
  int started = 0, future = 0;
  // The conditional picks one of the two counters itself, not a copy, and the ++ outside the
  // brackets raises it. A set that starts exactly now counts as started.
  for (const auto& set : sets) (set.startTime <= now ? started : future)++;
  EXPECT_GE(started, 1);
  EXPECT_GE(future, 1);
}

TEST(GeneratedCatalogs, AchievementListHasEveryTriggeredTypeWithContiguousIds) {
  const json doc = readJson(tablesDir() + "/Game_Achievement.json");
  std::set<std::string> types;
  // Ids must be 1, 2, 3 and so on in file order. For 1, 2, 4 the third entry fails against 3, and
  // the entries after the gap fail too, because the expected number only goes up by one.
  int expectedId = 1;
  for (const json& d : doc) {
    ASSERT_TRUE(d.at("type").is_string());
    ASSERT_TRUE(d.at("title").is_string() && d.at("desc").is_string() && d.at("method").is_string());
    ASSERT_TRUE(d.at("unlock_number").is_number());
    // Read as double because the check above accepts any JSON number, whole or fractional.
    EXPECT_GT(d.at("unlock_number").get<double>(), 0) << "every definition has a mark";
    EXPECT_EQ(d.at("id").get<int>(), expectedId++);
    types.insert(d.at("type").get<std::string>());
  }
  // Checks one direction only: each type listed here needs at least one definition, while further
  // types in the table are allowed.
  for (const char* t : {"Clean_poo", "Feed", "Collision", "Ghost", "Dizzy", "Recycle", "Touch", "Drag",
                        "Call_fluzz", "WalkDistance", "Roll", "FlyDistance", "fluzz_034"})
    EXPECT_TRUE(types.count(t)) << t;
}

TEST(GeneratedCatalogs, ActionNamesAreTheAchievementActionTypes) {
  // Names outside the numbered families. dizzy_dizzy and dizzy_soul stand here because their
  // endings are words; the numbered dizzy names are added below.
  std::set<QString> expected = {"air",          "fall",           "chew",        "pooing",     "waitCleanPoo",
                                "pooRemoving",  "pooRemoveAfter", "dizzy_dizzy", "dizzy_soul", "stackFog_1",
                                "summonAppear", "merge",          "recycle"};
  // Adds stem + 1 up to stem + count, both included: family("walk_", 6) gives walk_1 to walk_6.
  // Together with the 13 single names the calls below make 80.
  auto family = [&](const QString& stem, int count) {
    for (int i = 1; i <= count; ++i) expected.insert(stem + QString::number(i));
  };
  family("idle_idle_", 6);
  family("idle_full_", 2);
  family("walk_", 6);
  family("run_", 9);
  family("wild_", 5);
  family("roll_", 5);
  family("hit_", 7);
  family("pet_", 5);
  family("prone_", 4);
  family("catchUp_", 4);
  family("stackDown_", 3);
  family("foodAppear_", 4);
  family("enjoy_", 3);
  family("dizzy_", 4);
  // Collecting into a set would hide a name used twice, so the result of each insert is checked:
  // `second` is false when the name was already there.
  std::set<QString> names;
  for (const auto& a : actions())
    EXPECT_TRUE(names.insert(a.actionName).second) << "duplicate " << a.actionName.toStdString();
  // Equality works both ways, so a new action has to be added to the expected names and a removed
  // one taken out.
  EXPECT_EQ(names, expected);
}

// Every fragment a state asks for finds its own family and nothing else.
TEST(GeneratedCatalogs, EveryStateFragmentMatchesExactlyItsFamily) {
  // The fragment is searched for as plain text anywhere in a name, while the pattern must cover
  // the whole name. The two have to agree for every action.
  const struct {
    const char* fragment;
    const char* family;  // full-match pattern of the intended names
  } cases[] = {
      {"idle_idle", "idle_idle_[1-6]"},
      {"idle_full", "idle_full_[12]"},
      {"pet", "pet_[1-5]"},
      {"foodAppear", "foodAppear_[1-4]"},
      {"chew", "chew"},
      {"enjoy", "enjoy_[1-3]"},
      {"pooing", "pooing"},
      {"waitCleanPoo", "waitCleanPoo"},
      {"pooRemoving", "pooRemoving"},
      {"pooRemoveAfter", "pooRemoveAfter"},
      {"walk", "walk_[1-6]"},
      {"run", "run_[1-9]"},
      {"wild", "wild_[1-5]"},
      {"air", "air"},
      {"fall", "fall"},
      {"roll", "roll_[1-5]"},
      {"catchUp", "catchUp_[1-4]"},
      {"hit", "hit_[1-7]"},
      {"dizzy", "dizzy_(dizzy|soul|[1-4])"},
      {"summonAppear", "summonAppear"},
      {"merge", "merge"},
      {"recycle", "recycle"},
      {"stackFog", "stackFog_1"},
      {"prone", "prone_[1-4]"},
      {"stackDown", "stackDown_[1-3]"},
  };
  const auto all = actions();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fragment);
    // Anchored so the pattern has to match from start to end; otherwise "walk_[1-6]" would also
    // accept "walk_12".
    const QRegularExpression family(QRegularExpression::anchoredPattern(c.family));
    int found = 0;
    for (const auto& a : all) {
      const bool contains = a.actionName.contains(QString::fromUtf8(c.fragment), Qt::CaseSensitive);
      // Fails in both directions. An action called "repair_1" would contain "air" without
      // belonging to its family, and a family member without the fragment would never be found.
      EXPECT_EQ(contains, family.match(a.actionName).hasMatch()) << a.actionName.toStdString();
      found += contains;
    }
    // Without this, a fragment and a pattern that both match nothing would agree on every name and
    // pass.
    EXPECT_GT(found, 0);
  }
}

TEST(GeneratedCatalogs, DesignsCoverTheRequiredIdsAndPartVariety) {
  const auto list = infos();
  EXPECT_GE(list.size(), 36u);
  // Holds the designs by id for the lookups below. If an id occurred twice, the later entry would
  // replace the earlier one here, but both still count in the list size.
  std::map<QString, fluzz::FluzzInfo> byId;
  // Sets, so they tell how many different values occur and not how many designs use them.
  std::set<QString> masks, hierarchies, bottoms, bodies;
  for (const auto& info : list) {
    byId[info.id] = info;
    masks.insert(info.faceDecoration);
    hierarchies.insert(info.backHierarchy);
    bottoms.insert(info.fluzzAccBot);
    bodies.insert(info.body);
  }
  for (const char* id : {"fluzz_001", "fluzz_002", "fluzz_031", "fluzz_034"})
    EXPECT_TRUE(byId.count(id)) << id;
  // operator[] adds a default entry when the id is missing, so this line does not crash after the
  // id check above has failed; it only looks at an entry with nothing from the table.
  EXPECT_FALSE(byId["fluzz_001"].hat.trimmed().isEmpty()) << "fluzz_001 wears a hat";
  for (const char* m : {"fluzz_mask_021", "fluzz_mask_070", "fluzz_mask_089", "fluzz_mask_090",
                        "fluzz_mask_097", "fluzz_mask_109", "fluzz_mask_113"})
    EXPECT_TRUE(masks.count(m)) << m;
  // An exact match: each of the three values, the empty one included, must be used by some design,
  // and no other value may appear. They are compared as text, not as numbers.
  EXPECT_EQ(hierarchies, (std::set<QString>{"", "0", "1"}));
  EXPECT_TRUE(bottoms.count("fluzz_acc_bot_041"));
  EXPECT_TRUE(bottoms.count("fluzz_acc_bot_049"));
  EXPECT_GE(bodies.size(), 6u);
  // These seven parts are the same for every design, so a design with its own mood or food needs
  // this loop changed as well.
  for (const auto& info : list) {
    EXPECT_EQ(info.mood, "fluzz_mood");
    EXPECT_EQ(info.efxBot, "fluzz_efx_bot");
    EXPECT_EQ(info.efxTop, "fluzz_efx_top");
    EXPECT_EQ(info.efxAppears, "efx_fluzz_appears_01");
    EXPECT_EQ(info.talk, "char_talk");
    EXPECT_EQ(info.food, "fluzz_food");
    EXPECT_EQ(info.poo, "fluzz_poo");
  }
}

TEST(GeneratedCatalogs, EveryDesignHasNamesInBothLanguages) {
  const auto names = parseAll<fluzz::FluzzName>("Fluzz_Name.json");
  // Keyed by collectID, which has to equal the id of the design. Names that belong to no design
  // are not reported.
  std::map<QString, fluzz::FluzzName> byId;
  for (const auto& n : names) byId[n.collectID] = n;
  for (const auto& info : infos()) {
    SCOPED_TRACE(info.id.toStdString());
    // Has to come before the lookups, since operator[] would quietly create an empty entry for a
    // missing id.
    ASSERT_TRUE(byId.count(info.id));
    EXPECT_FALSE(byId[info.id].en.isEmpty());
    EXPECT_FALSE(byId[info.id].zhTw.isEmpty());
  }
}

TEST(GeneratedCatalogs, EveryPartOfEveryDesignExistsAsFiles) {
  const QString root = unpackedDir();
  for (const auto& info : infos()) {
    SCOPED_TRACE(info.id.toStdString());
    // The default parts and the collection parts are checked as one list. A part that is in both
    // is just looked up twice.
    std::vector<fluzz::FluzzPart> parts = fluzz::FluzzPart::getDefaultParts(info);
    for (const auto& p : fluzz::FluzzPart::getDefaultCollectionParts(info)) parts.push_back(p);
    for (const auto& part : parts) {
      // The paths come from the model's own functions, so the test does not repeat their naming
      // rule. Inside this loop `json` is a path and hides the JSON type of the same name.
      const QString json = fluzz::partJsonPath(root, part.name, part.type);
      const QString atlas = fluzz::partAtlasPath(root, part.name, part.type);
      EXPECT_TRUE(QFile::exists(json)) << json.toStdString();
      EXPECT_TRUE(QFile::exists(atlas)) << atlas.toStdString();
    }
  }
}

TEST(GeneratedCatalogs, EveryTextKeyExistsInBothLanguages) {
  // Keyed by text id; if an id occurs twice, the last entry is the one checked.
  std::map<QString, fluzz::Conststring> texts;
  for (const auto& t : parseAll<fluzz::Conststring>("conststring.json")) texts[t.id] = t;
  // Lookups are exact, so each key must be spelled as in the table, including
  // "SendButtonTexthodler".
  const char* keys[] = {"NormalAnnouncementTitle",
                        "ServerMaintainAnnouncement",
                        "ClientVersionObsoleteAnnouncement",
                        "AccountPlaceholder",
                        "ProductKeyPlaceholder",
                        "ForgetKeyTitle",
                        "ForgetKeyHint",
                        "UserPhonePlaceholder",
                        "SendButtonTexthodler",
                        "SMSSentHint",
                        "SendKeyAgainHint",
                        "LoginAccountIncorrect",
                        "LoginPasswordIncorrect",
                        "LoginInputIncorrect",
                        "AccountDeactivatedHint",
                        "RequestsOverloadHint",
                        "SetPhoneNumberHint",
                        "AccountErrorHint",
                        "AppKeyNotExistHint",
                        "PhoneInconsistentHint",
                        "SMSSentFailHint",
                        "RepeatedlyLoggedInHint",
                        "AccountServerErrorCommonHint",
                        "ScreenSetTitle_mac",
                        "AdjustMonitorDisplayHint",
                        "AppTopmostSetting_Mac",
                        "AutoLaunchSetting",
                        "QuitApplicationConfirmHint",
                        "NewAchievementCongratulations",
                        "AchievementCopyURL",
                        "DirectAchievementPage",
                        "TutorialHint01",
                        "TutorialHint02_mac",
                        "TutorialHint03_mac",
                        "TutorialHint04",
                        "TutorialHint05",
                        "TutorialHint06",
                        "TutorialHint07",
                        "TutorialHint08",
                        "TutorialHint09",
                        "TutorialHint10",
                        "TutorialHint11",
                        "TutorialHint12_mac",
                        "TutorialHint13_mac",
                        "TutorialHint14"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(texts.count(key));
    // Trimmed first, so a text of nothing but spaces counts as missing.
    EXPECT_FALSE(texts[key].en.trimmed().isEmpty());
    EXPECT_FALSE(texts[key].zhTw.trimmed().isEmpty());
  }
  // An announcement would stop every start-up on its dialog.
  ASSERT_TRUE(texts.count("NormalAnnouncement"));
  // The entry itself must exist, but both texts must be empty. There is no trimming here, so even
  // a single space fails.
  EXPECT_TRUE(texts["NormalAnnouncement"].en.isEmpty());
  EXPECT_TRUE(texts["NormalAnnouncement"].zhTw.isEmpty());
}

TEST(GeneratedCatalogs, SettingsAddressesLeadToTheGeneratedFiles) {
  const fluzz::Setting s = fluzz::Setting::fromDocument(readJson(contentDir() + "/settings.json"));
  // The document is read once more as raw JSON, because the checks below need the addresses as
  // they stand in the file.
  const json doc = readJson(contentDir() + "/settings.json");
  // A reference into `doc`, which has to stay alive as long as it is used. Only the first entry of
  // "Public" is checked.
  const json& first = doc.at("Public").at(0);
  // One placeholder the server fills in with its own address, never a fixed host and port.
  const std::string base = first.at("accountServerUrl").get<std::string>();
  EXPECT_EQ(base, "{PUBLIC_URL}");
  // Turns an address into the file behind it by replacing the placeholder with the content folder:
  // the 12 characters of "{PUBLIC_URL}" are cut and the rest, starting with its slash, is appended
  // to contentDir().
  auto local = [&](const std::string& url) {
    // rfind with position 0 can only match at the very start, so this is a "starts with" test.
    EXPECT_EQ(url.rfind(base, 0), 0u) << url;
    return contentDir() + QString::fromStdString(url.substr(base.size()));
  };
  // Path and version are joined with nothing between them, so a separator has to be part of one of
  // the two values. The file names bring their own leading slash.
  const std::string tables =
      first.at("TablePath").get<std::string>() + first.at("TableVer").get<std::string>();
  for (const char* file :
       {"/conststring.json", "/Fluzz_Name.json", "/Fluzz_Info.json", "/Fluzz_Action.json",
        "/Fluzz_UpgradeSet.json", "/Game_Parameter.json", "/Game_Time.json", "/Game_Achievement.json"})
    EXPECT_TRUE(QFile::exists(local(tables + file))) << file;
  // Built like the table address, from the path and version of the archive, so a new version
  // number also needs the archive in the folder of that name.
  const std::string archive = first.at("AddressablePath").get<std::string>() +
                              first.at("AddressableVer").get<std::string>() + "/spine.zip";
  EXPECT_TRUE(QFile::exists(local(archive)));
  // This address is already complete and is used without a version or file name added.
  EXPECT_TRUE(QFile::exists(local(first.at("UpdateUrl").get<std::string>())));
  // The archive version is compared as dotted decimal numbers.
  EXPECT_TRUE(QRegularExpression("^\\d+(\\.\\d+)*$").match(s.addressableVer).hasMatch());
}
