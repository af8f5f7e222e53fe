#include "client_test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include "api/game_server_api.h"
#include "service/account_service.h"
#include "service/game_service.h"
#include "service/json_download_service.h"
#include "service/setting_page_data_service.h"
#include "service/setting_service.h"
#include "service/shared_preferences_service.h"
#include "utils/singleton.h"

namespace fluzz::test {

bool waitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return done();
}

int countRequests(const server::testing::ServerProcess& s, const std::string& path) {
  const std::string log = s.log();
  const std::string needle = "\"path\":\"" + path + "\"";
  int count = 0;
  for (size_t pos = log.find(needle); pos != std::string::npos; pos = log.find(needle, pos + 1)) ++count;
  return count;
}

void ClientTest::SetUp() {
  ASSERT_TRUE(_dir.isValid());
  qputenv("FLUZZ_APP_DIR", _dir.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (_dir.path() + QStringLiteral("/config")).toUtf8());
  Singleton::resetForTests();
  QCoro::waitFor(Singleton::getInstance<SharedPreferencesService>().initialize());
  QCoro::waitFor(Singleton::getInstance<SettingPageDataService>().initialize());
  pane = std::make_shared<FakePanePlatform>();
  PaneControlPlatform::setInstance(pane);
}

void ClientTest::TearDown() {
  // Let queued preference writes and started token checks finish before the services go.
  QCoro::waitFor(Singleton::getInstance<SharedPreferencesService>().whenIdle());
  waitUntil([] { return false; }, 50);
  // The services go first: their HTTP clients close the kept-alive connections, which the
  // server would otherwise wait for (up to its keep-alive time-out) before it exits.
  Singleton::resetForTests();
  server.reset();
  content.reset();
  qunsetenv("FLUZZ_APP_DIR");
  qunsetenv("XDG_CONFIG_HOME");
}

void ClientTest::stopServer() {
  Singleton::getInstance<AccountService>().http().closeIdleConnectionsForTests();
  auto& game = Singleton::getInstance<GameService>();
  if (game.hasApi()) game.api().http().closeIdleConnectionsForTests();
  waitUntil([] { return false; }, 20);
  ASSERT_EQ(server->stop(), 0);
}

void ClientTest::startServer(std::vector<std::string> extraArgs) {
  server = std::make_unique<server::testing::ServerProcess>(std::move(extraArgs));
  appKey = server->addAccount(email);
  ASSERT_FALSE(appKey.empty());
  const QString url = QString::fromStdString(server->url());
  auto& account = Singleton::getInstance<AccountService>();
  account.init(url);
  account.http().setTimeoutsForTests(3000, 10000);
  auto api = std::make_unique<GameServerApi>(account);
  api->init(url);
  api->http().setTimeoutsForTests(3000, 10000);
  Singleton::getInstance<GameService>().setApi(std::move(api));
  // The shared downloader keeps its connections open, and the server's stop would wait for an
  // idle one until its keep-alive time-out. So the settings document reaches the client as the
  // local override file, and the catalog documents from a mirror of the server's tree.
  auto [status, document] = server->get("/settings.json");
  ASSERT_EQ(status, 200);
  nlohmann::json& fields = document["Public"][0];
  const std::string tablePath = fields["TablePath"].get<std::string>();
  const std::string tableVer = fields["TableVer"].get<std::string>();
  ASSERT_EQ(tablePath.rfind(server->url(), 0), 0u) << tablePath;
  content = std::make_unique<TestHttpServer>();
  for (const char* file : {"/Fluzz_Info.json", "/Fluzz_UpgradeSet.json", "/Game_Time.json",
                           "/Game_Parameter.json", "/Game_Achievement.json", "/conststring.json"}) {
    auto [code, body] = server->get(tablePath.substr(server->url().size()) + tableVer + file);
    ASSERT_EQ(code, 200) << file;
    content->setJson("/table" + tableVer + file, body.dump());
  }
  fields["TablePath"] = content->url("/table");
  server::testing::writeFile(std::filesystem::path(appDir().toStdString()) / "appsettings.json",
                             document.dump());
  auto& setting = Singleton::getInstance<SettingService>();
  setting.setRemoteSettingsUrl(url + QStringLiteral("/settings.json"));
  QCoro::waitFor(setting.initialize());
  ASSERT_EQ(setting.gameServerUrl(), url);
}

}  // namespace fluzz::test
