// Start-up loading: settings, then the catalogs in their fixed order; the first failure stops
// the sequence with "network error".
#include <gtest/gtest.h>

#include <QFile>
#include "support/await_task.h"

#include "service/all_services.h"
#include "service/conststring_service.h"
#include "service/fluzz_action_service.h"
#include "service/fluzz_info_service.h"
#include "service/fluzz_name_service.h"
#include "service/fluzz_upgrade_set_service.h"
#include "service/game_parameter_service.h"
#include "service/game_time_service.h"
#include "service/json_download_service.h"
#include "service/setting_service.h"
#include "service_test_env.h"
#include "support/test_http_server.h"

using nlohmann::json;

namespace fluzz {
namespace {

// Runs the whole start-up sequence against a local HTTP server and lets a bad table stop it
// part-way. The settings answer comes first because it carries the base address and version from
// which the table addresses are built. Five tables are then fetched one after another; the fifth
// holds a row that breaks a rule, so the last two are not requested. The test then checks the
// error, the exact request list and which services hold data afterwards.
class AllServicesInitTest : public test::AppDirTest {};

TEST_F(AllServicesInitTest, CatalogsLoadInOrderAndTheFirstFailureStops) {
  test::TestHttpServer server;
  // TablePath and TableVer are joined as they stand, so the slash must be part of "/v3": the
  // "/tables" address, "/v3" and "/conststring.json" together give the first table request
  // expected below.
  json settings = {{"accountServerUrl", "http://account"},
                   {"gameServerUrl", "http://game"},
                   {"ClientVersion", "1.0.0"},
                   {"AddressablePath", server.url("/spine")},
                   {"AddressableVer", "/1"},
                   {"TablePath", server.url("/tables")},
                   {"TableVer", "/v3"},
                   {"MailPath", ""},
                   {"ArchieveUrl", ""},
                   {"DownloadUrl", ""},
                   {"Status", 1},
                   {"UpdateUrl", nullptr}};
  server.setJson("/settings.json", json{{"Public", {settings}}}.dump());
  server.setJson("/tables/v3/conststring.json", R"([{"id":"ai_hello","en":"Hello","zh_tw":"你好"}])");
  server.setJson("/tables/v3/Fluzz_Name.json",
                 R"([{"collectID":"ai_fluzz_001","en":"Puff","zh_tw":"泡芙"}])");
  server.setJson("/tables/v3/Fluzz_Info.json", R"([{"id":"ai_fluzz_001","body":"fluzz_body_001"}])");
  server.setJson(
      "/tables/v3/Fluzz_Action.json",
      R"([{"action_name":"ai_idle","body":"a","face":"a","mood":"a","effectTop":"a","effectBot":"a",
                      "talk":"a","appear":"a","food":"a","poo":"a"}])");
  // The unlock sets break a rule: a time in the wrong pattern.
  server.setJson(
      "/tables/v3/Fluzz_UpgradeSet.json",
      R"([{"productCode":"p","startTime":"2025-01-01","endTime":"","unlockFluzz":"ai_fluzz_001"}])");
  server.setJson("/tables/v3/Game_Parameter.json", "[]");
  server.setJson("/tables/v3/Game_Time.json", R"([{"id":1,"GameTime":30}])");

  auto& services = AllServices::instance();
  // The address must be set before init(), whose first request goes to it.
  services.setting.get().setRemoteSettingsUrl(QString::fromStdString(server.url("/settings.json")));
  try {
    test::awaitTask(services.init());
    ADD_FAILURE() << "init did not fail";
  } catch (const NetworkError& e) {
    EXPECT_STREQ(e.what(), "network error");
  }
  // Comparing whole vectors checks order and count, so a retry or a skipped table fails too.
  // Fluzz_UpgradeSet.json is listed because that table did arrive; its content caused the stop.
  EXPECT_EQ(server.requests(),
            (std::vector<std::string>{"/settings.json", "/tables/v3/conststring.json",
                                      "/tables/v3/Fluzz_Name.json", "/tables/v3/Fluzz_Info.json",
                                      "/tables/v3/Fluzz_Action.json", "/tables/v3/Fluzz_UpgradeSet.json"}));
  // Nothing is rolled back: the four tables before the bad one stay loaded.
  EXPECT_FALSE(services.conststring.get().conststringIsEmpty());
  EXPECT_TRUE(services.fluzzName.get().getNameByCollectId("ai_fluzz_001").has_value());
  EXPECT_TRUE(services.fluzzInfo.get().contains("ai_fluzz_001"));
  EXPECT_EQ(services.fluzzAction.get().getActions("ai_idle").size(), 1u);
  // The bad row names ai_fluzz_001, yet no set is kept for it.
  EXPECT_EQ(services.upgradeSet.get().setFor("ai_fluzz_001"), nullptr);
  EXPECT_FALSE(services.gameParams.get().isLoaded());
  EXPECT_FALSE(services.gameTime.get().isLoaded());
  EXPECT_EQ(services.setting.get().clientVersion(), QStringLiteral("1.0.0"));
}

}  // namespace
}  // namespace fluzz
