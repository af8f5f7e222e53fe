// Remote settings, settings-page values, app settings and the pet restorer.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <QFile>
#include "support/await_task.h"

#include "model/json_rules.h"
#include "notifier/log_notifier.h"
#include "service/app_settings.h"
#include "service/game_restorer_service.h"
#include "service/setting_page_data_service.h"
#include "service/setting_service.h"
#include "service_test_env.h"
#include "support/log_capture.h"
#include "support/test_http_server.h"

using nlohmann::json;

namespace fluzz {
namespace {

json settingsObject(const std::string& clientVersion, const std::string& tablePath = "http://tables") {
  return {{"accountServerUrl", "http://account"},
          {"gameServerUrl", "http://game"},
          {"ClientVersion", clientVersion},
          {"AddressablePath", "http://archive"},
          {"AddressableVer", "/a5"},
          {"TablePath", tablePath},
          {"TableVer", "/t7"},
          {"MailPath", "mail"},
          {"ArchieveUrl", "http://web/ach"},
          {"DownloadUrl", "http://dl"},
          {"Status", 1},
          {"UpdateUrl", "http://feed.xml"}};
}

class SettingsTest : public test::AppDirTest {
 protected:
  // ASSERT_TRUE returns from this helper alone, so a failed open marks the test as failed but lets
  // its body run on. The file is closed when f goes out of scope, which puts the text on disk
  // before initialize() looks for it.
  void writeLocal(const std::string& text) {
    QFile f(appDir() + "/appsettings.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(text));
  }
  test::TestHttpServer server;
};

// Both sources hold a valid document with different versions, so the result shows which one was
// read: 3.2.1 is the first local object, 9.0.0 the second, 5.0.0 the remote one. The empty request
// list proves that the remote address was not even asked.
TEST_F(SettingsTest, LocalFileWinsAndItsFirstObjectIsUsed) {
  writeLocal(json{{"Public", {settingsObject("3.2.1"), settingsObject("9.0.0")}}}.dump());
  server.setJson("/settings.json", json{{"Public", {settingsObject("5.0.0")}}}.dump());
  SettingService s;
  s.setRemoteSettingsUrl(QString::fromStdString(server.url("/settings.json")));
  test::awaitTask(s.initialize());
  EXPECT_EQ(s.clientVersion(), QStringLiteral("3.2.1"));
  // codeVer is the part of the client version before the first dot: "3.2.1" gives "3", and a
  // version without a dot, such as "7", is returned whole.
  EXPECT_EQ(s.codeVer(), QStringLiteral("3"));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(s.constStringUrl(), QStringLiteral("http://tables/t7/conststring.json"));
  EXPECT_EQ(s.gameTimeUrl(), QStringLiteral("http://tables/t7/Game_Time.json"));
  EXPECT_EQ(s.gameAchievementUrl(), QStringLiteral("http://tables/t7/Game_Achievement.json"));
  EXPECT_EQ(s.archiveUrl(), QStringLiteral("http://archive/a5/spine.zip"));
  EXPECT_EQ(s.updateUrl(), QStringLiteral("http://feed.xml"));
  EXPECT_EQ(s.gameAchievementWebUrl(), QStringLiteral("http://web/ach"));
  // An instance can be initialised once; the second call throws, which is why the tests build a
  // new SettingService for each set-up.
  EXPECT_THROW(test::awaitTask(s.initialize()), std::logic_error);
}

// With no local file the remote document is fetched, in exactly one request. If it can't be had or
// isn't JSON, initialize() still succeeds and leaves the defaults in place.
TEST_F(SettingsTest, RemoteDocumentThenDefaults) {
  server.setJson("/settings.json", json{{"Public", {settingsObject("7")}}}.dump());
  SettingService remote;
  remote.setRemoteSettingsUrl(QString::fromStdString(server.url("/settings.json")));
  test::awaitTask(remote.initialize());
  EXPECT_EQ(remote.clientVersion(), QStringLiteral("7"));
  EXPECT_EQ(remote.codeVer(), QStringLiteral("7"));
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/settings.json"});

  for (const char* path : {"/missing.json", "/garbage.json"}) {
    SCOPED_TRACE(path);
    server.setJson("/garbage.json", "not json at all");
    SettingService fallback;
    fallback.setRemoteSettingsUrl(QString::fromStdString(server.url(path)));
    test::awaitTask(fallback.initialize());
    EXPECT_EQ(fallback.status(), 1);
    EXPECT_TRUE(fallback.accountServerUrl().isEmpty());
    EXPECT_FALSE(fallback.updateUrl().has_value());
    // The table path and version are empty by default, so nothing is left of the address but the
    // file name with its slash.
    EXPECT_EQ(fallback.constStringUrl(), QStringLiteral("/conststring.json"));
  }
}

// Text that parses but has the wrong shape is an error, wherever it came from, while a remote text
// that doesn't parse at all leads to the defaults. A local file is held to the stricter rule:
// there even unparsable text throws.
TEST_F(SettingsTest, BrokenDocumentsFailWithoutFallback) {
  struct Case {
    const char* name;
    bool local;
    std::string text;
  };
  json badStatus = settingsObject("1.0");
  // The right value in the wrong JSON type: the string "1" in place of the number 1 must be
  // refused and not converted.
  badStatus["Status"] = "1";
  const Case cases[] = {
      {"local not json", true, "{"},
      {"local without Public", true, R"({"Private": []})"},
      {"local broken field", true, json{{"Public", {badStatus}}}.dump()},
      {"remote without Public", false, R"({"public": [{}]})"},
      {"remote broken field", false, json{{"Public", {badStatus}}}.dump()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory. A local file left by an earlier case would win over the
    // remote document and hide what the remote cases test.
    QFile::remove(appDir() + "/appsettings.json");
    if (c.local) writeLocal(c.text);
    // For a local case the server offers a good document, so a silent fallback to it would show up
    // as a missing exception.
    server.setJson("/settings.json", c.local ? json{{"Public", {settingsObject("1")}}}.dump() : c.text);
    SettingService s;
    s.setRemoteSettingsUrl(QString::fromStdString(server.url("/settings.json")));
    EXPECT_THROW(test::awaitTask(s.initialize()), FormatError);
    EXPECT_FALSE(s.isInitialized());
  }
}

// Runs one service through a good download, an HTTP error, an oversized archive and a stalled one.
// The same instance is used throughout, so a failed download must leave it able to start the next.
TEST_F(SettingsTest, ArchiveDownloadGivesTheBytesOrFails) {
  writeLocal(json{
      {"Public", {[&] {
         // The base address has to be that of the running server, so it is set here; with the
         // version "/a5" the request path becomes /archive/a5/spine.zip.
         json o = settingsObject("1.0");
         o["AddressablePath"] = server.url("/archive");
         return o;
       }()}}}.dump());
  SettingService s;
  test::awaitTask(s.initialize());
  std::string zip(300000, '\0');
  // The pattern runs through all 256 byte values, zero included, so a download that stopped at a
  // zero byte or altered some bytes would differ. Byte 37, for example, is 259, stored as 3.
  for (size_t i = 0; i < zip.size(); ++i) zip[i] = static_cast<char>(i * 7);
  server.set("/archive/a5/spine.zip", {200, zip, "application/zip"});
  qint64 lastReceived = -1, lastTotal = -1;
  const HttpBytesResponse r = test::awaitTask(s.downloadAndExtractZIP([&](qint64 received, qint64 total) {
    lastReceived = received;
    lastTotal = total;
  }));
  EXPECT_EQ(r.statusCode, 200);
  EXPECT_EQ(r.data, QByteArray::fromStdString(zip));
  // The last progress report has to show the full 300000 bytes for both numbers; the starting
  // value of -1 would remain if the callback were never called.
  EXPECT_EQ(lastReceived, static_cast<qint64>(zip.size()));
  EXPECT_EQ(lastTotal, static_cast<qint64>(zip.size()));
  const QStringList& lines = LogNotifier::instance().lines();
  EXPECT_TRUE(lines.contains(QString::fromStdString("資源檔位址:" + server.url("/archive/a5/spine.zip"))));
  EXPECT_TRUE(lines.contains(QStringLiteral("下載遊戲資源完成")));

  server.set("/archive/a5/spine.zip", {503, "busy", "text/plain"});
  try {
    test::awaitTask(s.downloadAndExtractZIP());
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("下載失敗，HTTP 狀態碼：503"));
  }

  // An archive over the size limit, and a server that stops answering, end the download.
  struct Case {
    test::TestHttpServer::Reply reply;
    qint64 maxBytes;
    const char* error;
  };
  // The first case sets a limit of 100000 bytes against an archive of 300000. The second keeps the
  // normal size limit, so that the stall is what ends the download.
  const Case cases[] = {
      {{200, zip, "application/zip"}, 100000, "larger than"},
      {{200, zip, "application/zip", 3000}, SettingService::kMaxArchiveBytes, "stalled"},
  };
  for (const Case& c : cases) {
    server.set("/archive/a5/spine.zip", c.reply);
    s.setArchiveLimits(c.maxBytes, 300);
    QElapsedTimer timer;
    timer.start();
    try {
      test::awaitTask(s.downloadAndExtractZIP());
      ADD_FAILURE() << "no error for " << c.error;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    // The error must come within 2.5 seconds, which shows that the download was broken off and not
    // waited out.
    EXPECT_LT(timer.elapsed(), 2500) << c.error;
  }
}

TEST_F(SettingsTest, SettingPageValuesDefaultsAndQueuedWrites) {
  auto& p = prefs();
  SettingPageDataService page;
  test::awaitTask(page.initialize());
  EXPECT_EQ(page.intValue(SettingKey::volume), 100);
  EXPECT_EQ(page.intValue(SettingKey::soundEffect), 100);
  EXPECT_EQ(page.intValue(SettingKey::screenIndex), 0);
  EXPECT_TRUE(page.boolValue(SettingKey::windowLevelToNormal));
  EXPECT_TRUE(page.boolValue(SettingKey::windowBehaviorToJoinAll));
  EXPECT_FALSE(page.boolValue(SettingKey::autoOpenApp));

  // The observer counts finished writes in the store, told counts notifications to listeners of
  // the volume. Setting 40 twice gives one of each, because an unchanged value is neither stored
  // nor announced.
  int writes = 0;
  p.setWriteObserver([&](const QString&, bool, std::exception_ptr) { ++writes; });
  int told = 0;
  auto sub = page.volume().addListener([&] { ++told; });
  test::awaitTask(page.setVolume(40));
  test::awaitTask(page.setVolume(40));
  test::awaitTask(p.whenIdle());
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(told, 1);
  test::awaitTask(page.setVolume(41));
  test::awaitTask(page.setAutoOpenApp(true));
  test::awaitTask(p.whenIdle());
  // The store is a singleton and outlives this test, while the observer refers to a local counter,
  // so it has to be removed before the function ends.
  p.setWriteObserver({});
  EXPECT_EQ(writes, 3);
  EXPECT_EQ(test::awaitTask(p.getInt("volume")), 41);
  EXPECT_EQ(test::awaitTask(p.getBool("autoOpenApp")), true);

  // A second service on the same store stands for the next start of the program and must find the
  // saved values in place of the defaults.
  SettingPageDataService nextRun;
  test::awaitTask(nextRun.initialize());
  EXPECT_EQ(nextRun.intValue(SettingKey::volume), 41);
  EXPECT_TRUE(nextRun.boolValue(SettingKey::autoOpenApp));
  EXPECT_EQ(test::awaitTask(settingKeyGetValue<int>(SettingKey::langIndex, p)), 0);
}

// Answers with a fixed value or fails, and counts how often it was asked. Because
// completedTutorial is a coroutine, the exception is kept in the task and reaches the caller when
// the task is awaited.
class ScriptedLegacy : public LegacyTutorialSource {
 public:
  explicit ScriptedLegacy(bool done, bool fail = false) : _done(done), _fail(fail) {}
  QCoro::Task<bool> completedTutorial() override {
    ++asked;
    if (_fail) throw std::runtime_error("registry unreadable");
    co_return _done;
  }
  int asked = 0;

 private:
  bool _done;
  bool _fail;
};

TEST_F(SettingsTest, AppSettingsLoadLangAndTheLegacyTutorialFlag) {
  auto& p = prefs();
  AppSettings app;
  int told = 0;
  auto sub = app.addListener([&] { ++told; });
  test::awaitTask(app.loadLang());
  EXPECT_TRUE(app.lang().isEmpty());
  EXPECT_FALSE(app.completedTutorial());  // no legacy import installed: false
  EXPECT_EQ(app.tutorialStep(), 1);
  EXPECT_EQ(told, 1);

  auto legacy = std::make_shared<ScriptedLegacy>(true);
  app.setLegacyTutorialSource(legacy);
  p.setString("lang", "en");
  test::awaitTask(app.loadLang());
  EXPECT_EQ(app.lang(), QStringLiteral("en"));
  EXPECT_TRUE(app.completedTutorial());
  EXPECT_EQ(legacy->asked, 1);
  // The legacy answer is used but not stored, so later loads ask the source again until the
  // preference itself has been set.
  EXPECT_FALSE(test::awaitTask(p.getBool("completedTutorial")).has_value());  // not written

  app.setLegacyTutorialSource(std::make_shared<ScriptedLegacy>(true, true));
  test::awaitTask(app.loadLang());
  EXPECT_FALSE(app.completedTutorial());  // an unreadable legacy value counts as not done

  app.setCompletedTutorial(false);  // any value marks it completed
  test::awaitTask(p.whenIdle());
  EXPECT_TRUE(app.completedTutorial());
  EXPECT_EQ(test::awaitTask(p.getBool("completedTutorial")), true);
  // This source would answer false. The flag stays true and the source isn't asked, since a stored
  // preference comes first.
  auto unused = std::make_shared<ScriptedLegacy>(false);
  app.setLegacyTutorialSource(unused);
  test::awaitTask(app.loadLang());
  EXPECT_TRUE(app.completedTutorial());
  EXPECT_EQ(unused->asked, 0);

  // A number under "lang" makes the text getter fail. loadLang() logs the cause and throws a
  // general error in its place.
  p.setValue("lang", 5);  // unreadable preferences
  test::awaitTask(p.whenIdle());
  test::LogCapture log;
  try {
    test::awaitTask(app.loadLang());
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "load prefs error");
  }
  EXPECT_TRUE(log.contains("ErrorRecord", "錯誤: "));
}

// The ids are stored as one JSON text under "fluzzIds", with order and duplicates kept. Loading
// puts them in the restorer, and reading the generator takes them out, so a second pass gets none.
TEST_F(SettingsTest, RestorerSavesLoadsAndHandsOutOnce) {
  auto& p = prefs();
  auto& restorer = GameRestorerService::instance();
  test::awaitTask(restorer.saveFluzzIds({"fluzz_003", "fluzz_001", "fluzz_003"}));
  test::awaitTask(p.whenIdle());
  EXPECT_EQ(test::awaitTask(p.getString("fluzzIds")),
            QStringLiteral(R"(["fluzz_003","fluzz_001","fluzz_003"])"));
  test::awaitTask(restorer.loadGameState());

  auto drain = [&] {
    // QCORO_FOREACH awaits, so it must stand inside a coroutine. The lambda captures by reference
    // and is a temporary; it lives until the end of this statement, and awaitTask has finished the
    // coroutine by then.
    return test::awaitTask([&]() -> QCoro::Task<QStringList> {
      QStringList out;
      auto gen = restorer.fluzzIds();
      QCORO_FOREACH(const QString& id, gen) {
        out << id;
      }
      co_return out;
    }());
  };
  EXPECT_EQ(drain(), QStringList({"fluzz_003", "fluzz_001", "fluzz_003"}));
  EXPECT_TRUE(drain().isEmpty());

  // An object, a list with a number among the ids and text that isn't JSON are each refused as a
  // whole; the valid id in the mixed list is no reason to accept it.
  for (const char* bad : {R"({"a":1})", R"(["fluzz_001", 2])", "not json"}) {
    SCOPED_TRACE(bad);
    p.setString("fluzzIds", bad);
    test::awaitTask(p.whenIdle());
    EXPECT_THROW(test::awaitTask(restorer.loadGameState()), FormatError);
  }
  // Empty text isn't JSON either, but counts as having no saved ids and must not throw.
  p.setString("fluzzIds", "");
  test::awaitTask(p.whenIdle());
  EXPECT_NO_THROW(test::awaitTask(restorer.loadGameState()));
  EXPECT_TRUE(restorer.heldIds().isEmpty());
}

}  // namespace
}  // namespace fluzz
