// The report sent when the stored preferences could not be read: who lost them, asked of the
// real game server, and nothing but recorded lines when that is impossible.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <string>
#include <thread>

#include "app/app.h"
#include "server_fixture.h"
#include "service/account_service.h"
#include "service/setting_service.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "utils/singleton.h"

namespace {

// The server writes a request's log line after the answer has gone out, so the client can be
// done before the line is there: wait for it a little.
bool serverLogged(const fluzz::server::testing::ServerProcess& server, const std::string& text) {
  for (int i = 0; i < 150; ++i) {
    if (server.log().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

using fluzz::server::testing::ServerProcess;
using fluzz::test::awaitTask;
using fluzz::test::LogCapture;

const QString kFailed = QStringLiteral("取得檔案損毀使用者資料失敗 ");

class FailedPrefsReport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(appDir.isValid());
    qputenv("FLUZZ_APP_DIR", appDir.path().toUtf8());
    fluzz::Singleton::resetForTests();
  }
  void TearDown() override {
    fluzz::Singleton::resetForTests();
    qunsetenv("FLUZZ_APP_DIR");
  }

  // Points the settings at `settingsUrl` and runs the report to its end; answers the lines it
  // recorded.
  QStringList report(const QString& settingsUrl) {
    fluzz::Singleton::getInstance<fluzz::SettingService>().setRemoteSettingsUrl(settingsUrl);
    LogCapture log;
    QElapsedTimer timer;
    timer.start();
    awaitTask(fluzz::App::_reportFailedFileReaderForUser());
    elapsedMs = timer.elapsed();
    QStringList recorded;
    for (const QString& line : log.lines()) {
      if (line.startsWith(QStringLiteral("ErrorRecord|"))) recorded << line.mid(12);
    }
    return recorded;
  }

  QTemporaryDir appDir;
  qint64 elapsedMs = 0;
};

TEST_F(FailedPrefsReport, RecordsTheSignedInUsersAccountId) {
  ServerProcess server;
  const std::string key = server.addAccount("mia@example.org");
  const std::string token = server.login("mia@example.org", key);
  ASSERT_FALSE(token.empty());
  auto [status, info] = server.get("/fzmates/user/info", token);
  ASSERT_EQ(status, 200) << info;
  const QString accountId = QString::fromStdString(info["data"]["account_id"].get<std::string>());
  ASSERT_FALSE(accountId.isEmpty());
  // The token the sign-in screen would have stored.
  awaitTask(fluzz::Singleton::getInstance<fluzz::AccountService>().tokenStore().write(
      QString::fromLatin1(fluzz::AccountService::kTokenKey), QString::fromStdString(token)));

  // The settings document gives the game server's address (its own, on this server).
  const QStringList recorded =
      report(QString::fromStdString(server.url()) + QStringLiteral("/settings.json"));

  EXPECT_EQ(recorded, QStringList{QStringLiteral("錯誤: load prefs error from user ") + accountId});
}

// Signed out (no stored token) and offline (nothing listens where the settings and the game
// server should be): the report ends quickly with one recorded failure and nothing else.
TEST_F(FailedPrefsReport, SignedOutOrOfflineOnlyRecordsTheFailure) {
  ServerProcess server;
  struct Case {
    const char* name;
    QString settingsUrl;
  };
  const Case cases[] = {
      {"signed out", QString::fromStdString(server.url()) + QStringLiteral("/settings.json")},
      {"offline", QStringLiteral("http://127.0.0.1:9/settings.json")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fluzz::Singleton::resetForTests();
    const QStringList recorded = report(c.settingsUrl);
    ASSERT_EQ(recorded.size(), 1) << recorded.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(recorded.first().startsWith(QStringLiteral("錯誤: ") + kFailed))
        << recorded.first().toStdString();
    EXPECT_LT(elapsedMs, 15000);
  }
  // The signed-out case did reach the game server and was turned away there.
  EXPECT_TRUE(serverLogged(server, "/fzmates/user/info")) << server.log();
}

// Settings already loaded (the start-up run got that far): they are used as they are.
TEST_F(FailedPrefsReport, UsesSettingsLoadedBefore) {
  ServerProcess server;
  auto& settings = fluzz::Singleton::getInstance<fluzz::SettingService>();
  settings.setRemoteSettingsUrl(QString::fromStdString(server.url()) + QStringLiteral("/settings.json"));
  awaitTask(settings.initialize());
  const QStringList recorded = report(QStringLiteral("http://127.0.0.1:9/settings.json"));
  ASSERT_EQ(recorded.size(), 1);
  EXPECT_TRUE(recorded.first().startsWith(QStringLiteral("錯誤: ") + kFailed));
  // No second load (that would throw and be recorded as "already loaded"), and the request went
  // to the server of the loaded settings.
  EXPECT_FALSE(recorded.first().contains(QStringLiteral("already"))) << recorded.first().toStdString();
  EXPECT_TRUE(serverLogged(server, "/fzmates/user/info")) << server.log();
}

}  // namespace
