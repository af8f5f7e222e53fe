#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>

#include "app/app.h"
#include "fluzz_process.h"
#include "server_fixture.h"

using fluzz::test::FluzzProcess;
using fluzz::test::run;

TEST_F(FluzzProcess, ShowsOneCentredUnminimisableWindowAndExitsCleanlyOnSigterm) {
  start();
  QStringList windows = fluzzWindows();
  ASSERT_EQ(windows.size(), 1) << process.readAll().toStdString();
  const QString id = windows.first();

  QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, display);
  auto field = [&](const char* name) {
    QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
    return re.match(info).captured(1).toInt();
  };
  EXPECT_EQ(field("Width"), 800) << info.toStdString();
  EXPECT_EQ(field("Height"), 700);
  // Centred on the first 1920 × 1080 screen of the test display (no window manager moves it).
  EXPECT_EQ(field("Absolute upper-left X"), (1920 - 800) / 2);
  EXPECT_EQ(field("Absolute upper-left Y"), (1080 - 700) / 2);

  // The window-manager hints offer no minimise function and no minimise button.
  QString hints =
      run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_MOTIF_WM_HINTS")}, display);
  QRegularExpression numbers(QStringLiteral("=\\s*(.*)$"));
  QStringList values = numbers.match(hints.trimmed()).captured(1).split(QStringLiteral(", "));
  ASSERT_GE(values.size(), 3) << hints.toStdString();
  bool ok = false;
  unsigned flags = values[0].toUInt(&ok, 0), functions = values[1].toUInt(&ok, 0),
           decorations = values[2].toUInt(&ok, 0);
  constexpr unsigned kFunctionsValid = 1, kDecorationsValid = 2, kFuncAll = 1, kFuncMinimize = 8,
                     kDecorAll = 1, kDecorMinimize = 32;
  ASSERT_TRUE(flags & kFunctionsValid) << hints.toStdString();
  EXPECT_FALSE(functions & (kFuncAll | kFuncMinimize)) << hints.toStdString();
  if (flags & kDecorationsValid) {
    EXPECT_FALSE(decorations & (kDecorAll | kDecorMinimize)) << hints.toStdString();
  }

  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
}

// A preferences file that is not JSON: the error screen comes up, the file is gone, and the
// report of the lost preferences reaches the game server (signed out here, so the server turns
// it away and the program only records that) without taking the screen down.
TEST_F(FluzzProcess, UnreadablePreferencesShowTheErrorScreenAndReportInTheBackground) {
  fluzz::server::testing::ServerProcess server;
  auto [status, settings] = server.get("/settings.json");
  ASSERT_EQ(status, 200);
  // The local settings file wins over the remote document, so the program finds this server.
  fluzz::server::testing::writeFile(appDir.path().toStdString() + "/appsettings.json", settings.dump());
  const QString prefs = appDir.filePath(QStringLiteral("shared_preferences.json"));
  fluzz::server::testing::writeFile(prefs.toStdString(), "{\"fluzzpf.lang\": \"en\",");

  start();
  ASSERT_EQ(fluzzWindows().size(), 1);
  EXPECT_TRUE(waitForOutput(
      [](const QString& out) { return out.contains(QStringLiteral("取得檔案損毀使用者資料失敗")); }, 20000))
      << outputTail().toStdString();
  EXPECT_NE(server.log().find("/fzmates/user/info"), std::string::npos);
  EXPECT_FALSE(QFile::exists(prefs));
  EXPECT_FALSE(output.contains(QStringLiteral("load prefs error from user")));
  EXPECT_EQ(process.state(), QProcess::Running);

  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
}

TEST(InitErrorMessages, ChosenByTheFailureText) {
  const QString mail = QStringLiteral("help@example.org");
  EXPECT_EQ(fluzz::initErrorMessage(QStringLiteral("load prefs error"), mail),
            QStringLiteral("更新資料轉移異常， \n 請重新啟動程式。"));
  EXPECT_EQ(fluzz::initErrorMessage(QStringLiteral("network error"), mail),
            QStringLiteral("網路連線異常，\n 請重新啟動程式。"));
  EXPECT_EQ(fluzz::initErrorMessage(QStringLiteral("boom"), mail),
            QStringLiteral("請聯繫客服協助處理謝謝! \n help@example.org"));
}
