// Catalog services: what each load keeps, their look-ups, and whole-document failure.
#include <gtest/gtest.h>

#include "support/await_task.h"

#include <map>

#include "model/json_rules.h"
#include "service/conststring_service.h"
#include "service/fluzz_action_service.h"
#include "service/fluzz_info_service.h"
#include "service/fluzz_name_service.h"
#include "service/fluzz_upgrade_set_service.h"
#include "service/game_parameter_service.h"
#include "service/game_time_service.h"
#include "service/json_download_service.h"
#include "support/log_capture.h"
#include "support/test_http_server.h"
#include "utils/random.h"

using nlohmann::json;

namespace fluzz {
namespace {

// Feeds small JSON tables to the catalog services and checks what each one keeps. All tests but
// the last call initData directly on a local service; the last goes through a download. The
// services differ in what a second load does: texts and game times are replaced, names are
// appended, and info records are updated by id. Where a failing document is tried after a good
// one, the earlier contents must survive. The two builders give complete rows, from which a test
// can remove a field to make a broken one.
json action(const std::string& name) {
  json e = {{"action_name", name}};
  for (const char* k : {"body", "face", "mood", "effectTop", "effectBot", "talk", "appear", "food", "poo"})
    e[k] = "a";
  return e;
}

// Every field gets the same number, so reading any one field tells which element was loaded.
json params(int base) {
  json e;
  for (const char* k :
       {"idleTimeMin", "idleTimeMax", "hungryProbability", "pooProbability", "idleProbability",
        "walkProbability", "runProbability", "wildProbability", "walkSpeed", "runSpeed", "wildSpeed",
        "walkRadius", "runRadius", "wildRadius", "stayActionNumberMax", "stayActionDuration",
        "displayCharacterMaxNumber", "countGameTimeInterval", "maxGachaCount"}) {
    e[k] = base;
  }
  return e;
}

TEST(ConststringServiceTest, StartsWithOneEmptyRecordAndLoadsReplace) {
  ConststringService s;
  // The initial record counts in list(), so a size of 1 does not mean that texts are loaded;
  // conststringIsEmpty() tells the two states apart.
  ASSERT_EQ(s.list().size(), 1u);
  EXPECT_TRUE(s.conststringIsEmpty());
  // Row b spells its key "zh-tw" with a hyphen, and the load must accept that form too.
  s.initData(json::parse(R"([{"id":"a","en":"A","zh_tw":"甲"},{"id":"b","en":"B","zh-tw":"乙"}])"));
  EXPECT_FALSE(s.conststringIsEmpty());
  s.initData(json::parse(R"([{"id":"c","en":"C","zh_tw":"丙"}])"));
  ASSERT_EQ(s.list().size(), 1u);
  EXPECT_EQ(s.list()[0].id, QStringLiteral("c"));
}

TEST(FluzzNameServiceTest, LoadsAppendAndLookUpTheFirst) {
  FluzzNameService s;
  s.initData(json::parse(R"([{"collectID":"fluzz_001","en":"Puff","zh_tw":"泡芙"}])"));
  s.initData(json::parse(R"([{"collectID":"fluzz_001","en":"Later","zh_tw":"後"},
                             {"collectID":"fluzz_002","en":"Mochi","zh_tw":"麻糬"}])"));
  // fluzz_001 is stored twice, 1 + 2 = 3 records, and the look-up returns the earlier one, so
  // "Later" stays hidden behind "Puff".
  EXPECT_EQ(s.list().size(), 3u);
  EXPECT_EQ(s.getNameByCollectId("fluzz_001")->en, QStringLiteral("Puff"));
  EXPECT_EQ(s.getNameByCollectId("fluzz_002")->zhTw, QStringLiteral("麻糬"));
  EXPECT_FALSE(s.getNameByCollectId("fluzz_404").has_value());
}

TEST(FluzzInfoServiceTest, LaterLoadsUpdateInPlaceAndAppend) {
  FluzzInfoService s;
  s.initData(json::parse(R"([{"id":"fluzz_001","body":"b1"},{"id":"fluzz_002","body":"b2"},
                             {"id":"fluzz_001","body":"b1-again"}])"));
  // The third row repeats an id of the same document, so it overwrites the first row instead of
  // adding a record.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s.find("fluzz_001")->body, QStringLiteral("b1-again"));
  s.initData(json::parse(R"([{"id":"fluzz_003","body":"b3"},{"id":"fluzz_002","body":"b2-new"}])"));
  ASSERT_EQ(s.size(), 3u);
  // Positions are stable: fluzz_002 is changed at index 1, while fluzz_003 goes to the end
  // although its row came first in the document.
  EXPECT_EQ(s.all()[0].id, QStringLiteral("fluzz_001"));
  EXPECT_EQ(s.all()[1].body, QStringLiteral("b2-new"));
  EXPECT_EQ(s.all()[2].id, QStringLiteral("fluzz_003"));
  EXPECT_EQ(s.find("nope"), nullptr);
  // An element without a string id fails the document, even though "id" is otherwise optional.
  EXPECT_THROW(s.initData(json::parse(R"([{"id":"fluzz_009"},{"body":"x"}])")), FormatError);
  // The first row was valid by itself, so its absence shows that no row is stored until all have
  // passed.
  EXPECT_FALSE(s.contains("fluzz_009"));
}

TEST(FluzzActionServiceTest, FragmentsPickUniformlyAmongMatches) {
  FluzzActionService s;
  s.initData(
      json::array({action("idle_idle_1"), action("idle_idle_2"), action("walk_idle_3"), action("run_1")}));
  const auto idle = s.getActions("idle");
  // The fragment may stand anywhere in the name, and a name holding it twice, such as idle_idle_1,
  // still counts once; run_1 does not match.
  ASSERT_EQ(idle.size(), 3u);
  EXPECT_EQ(idle[2].actionName, QStringLiteral("walk_idle_3"));
  EXPECT_TRUE(s.getActions("IDLE").empty());

  std::map<QString, int> counts;
  // With three equal choices each name is expected 1000 times in 3000 draws, with a standard
  // deviation of about 26. The limits 850 and 1150 are more than five deviations away, so chance
  // alone hardly ever fails this.
  for (int i = 0; i < 3000; ++i) ++counts[s.getAction("idle")->actionName];
  // A name that was never drawn has no entry in the map, so the loop below could not notice it.
  ASSERT_EQ(counts.size(), 3u);
  for (const auto& [name, n] : counts) {
    EXPECT_GT(n, 850) << name.toStdString();
    EXPECT_LT(n, 1150) << name.toStdString();
  }

  test::LogCapture log;
  EXPECT_FALSE(s.getAction("fly").has_value());
  EXPECT_TRUE(log.contains("default", "FluzzAction.getAction 未取得任何動作: fly"));
}

TEST(FluzzUpgradeSetServiceTest, IdsMapToTheirSetsAndSpacesAreKept) {
  FluzzUpgradeSetService s;
  // The lists are split at the comma without trimming, so set B covers "fluzz_002" and "
  // fluzz_003" with its leading space. Its empty endTime is accepted.
  s.initData(json::parse(R"([
    {"productCode":"A","startTime":"2025/01/01:00:00:00","endTime":"2025/02/01:00:00:00","unlockFluzz":"fluzz_001,fluzz_002"},
    {"productCode":"B","startTime":"2025/03/01:00:00:00","endTime":"","unlockFluzz":"fluzz_002, fluzz_003"}])"));
  ASSERT_NE(s.setFor("fluzz_001"), nullptr);
  EXPECT_EQ(s.setFor("fluzz_001")->productCode, QStringLiteral("A"));
  // Both sets list fluzz_002, and the later one wins.
  EXPECT_EQ(s.setFor("fluzz_002")->productCode, QStringLiteral("B"));
  EXPECT_EQ(s.setFor("fluzz_003"), nullptr);
  ASSERT_NE(s.setFor(" fluzz_003"), nullptr);
  // Ids keep the order in which they were first seen, and fluzz_002 appears once despite its two
  // sets.
  EXPECT_EQ(s.fluzzIds(), QStringList({"fluzz_001", "fluzz_002", " fluzz_003"}));
}

TEST(GameParameterServiceTest, FirstElementOnlyAndReadBeforeLoadIsAnError) {
  GameParameterService s;
  EXPECT_THROW((void)s.params(), std::logic_error);
  s.initData(json::array({params(7), params(9)}));
  EXPECT_EQ(s.params().walkSpeed, 7);
  // An empty array has no first element to read, so it counts as a broken document.
  EXPECT_THROW(s.initData(json::array()), FormatError);
  json noRunSpeed = params(8);
  noRunSpeed.erase("runSpeed");
  EXPECT_THROW(s.initData(json::array({noRunSpeed})), FormatError);
  // Still 7 from the first load: neither the empty array nor the row with 8 and no runSpeed
  // changed anything.
  EXPECT_EQ(s.params().walkSpeed, 7);
}

TEST(GameTimeServiceTest, ReplacesTheMapAndUnknownIdsGiveZero) {
  GameTimeService s;
  // Zero is also the answer before any load, so callers cannot tell an unknown id from a stored
  // zero.
  EXPECT_EQ(s.getGameTimeMin(1), 0);
  s.initData(json::parse(R"([{"id":1,"GameTime":30},{"id":2,"GameTime":60},{"id":1,"GameTime":45}])"));
  // Id 1 appears twice in the document; the later 45 replaces 30.
  EXPECT_EQ(s.getGameTimeMin(1), 45);
  EXPECT_EQ(s.getGameTimeMin(2), 60);
  EXPECT_EQ(s.getGameTimeMin(3), 0);
  s.initData(json::parse(R"([{"id":3,"GameTime":5}])"));
  EXPECT_EQ(s.getGameTimeMin(1), 0);
  EXPECT_EQ(s.getGameTimeMin(3), 5);
  // A broken element keeps the whole previous map, not a half-filled new one.
  EXPECT_THROW(s.initData(json::parse(R"([{"id":4,"GameTime":1},{"id":5,"GameTime":"2"}])")), FormatError);
  EXPECT_EQ(s.getGameTimeMin(3), 5);
  EXPECT_EQ(s.getGameTimeMin(4), 0);
}

// Downloads through initializeWithUrl: a broken document of any kind keeps nothing.
TEST(CatalogDownloadTest, WholeDocumentOrNothing) {
  test::TestHttpServer server;
  auto url = [&](const std::string& p) { return QString::fromStdString(server.url(p)); };
  server.setJson("/t/v1/Fluzz_Name.json", R"([{"collectID":"fluzz_001","en":"Puff","zh_tw":"泡芙"}])");
  FluzzNameService names;
  // This good load gives the one record that every failing load below must leave alone.
  test::awaitTask(names.initializeWithUrl(url("/t/v1/Fluzz_Name.json")));
  ASSERT_EQ(names.list().size(), 1u);

  struct Case {
    const char* name;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"not found", 404, "[]"},
      {"object instead of array", 200, R"({"collectID":"fluzz_002","en":"x","zh_tw":"y"})"},
      {"garbage", 200, "<html>oops"},
      {"broken second element", 200,
       R"([{"collectID":"fluzz_002","en":"x","zh_tw":"y"},{"collectID":"fluzz_003","en":3,"zh_tw":"z"}])"},
  };
  // The 404 case carries a valid empty array, so only its status can make it fail. In the last
  // case the first row is good and only the second has a number for "en".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.setJson("/t/v2/Fluzz_Name.json", c.body, c.status);
    try {
      test::awaitTask(names.initializeWithUrl(url("/t/v2/Fluzz_Name.json")));
      ADD_FAILURE() << "the load did not fail";
    } catch (const NetworkError& e) {
      EXPECT_STREQ(e.what(), "network error");
    }
    // Since names are appended, a half-kept document would show here as 2 records.
    EXPECT_EQ(names.list().size(), 1u);
  }
}

}  // namespace
}  // namespace fluzz
