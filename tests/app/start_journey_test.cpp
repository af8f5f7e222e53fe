// The start of the journey as a user meets it: the real program under the test X server against
// the real fluzz-server serving the generated content, from launch to the language choice.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <csignal>
#include <filesystem>

#include "fluzz_process.h"
#include "journey.h"
#include "server_fixture.h"

namespace fluzz::test {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;  // the start window's background

TEST_F(FluzzProcess, FromLaunchThroughLogosAndLoadingToTheLanguageChoice) {
  server::testing::ServerProcess server;
  serveGeneratedContent(server);
  start(QString::fromStdString(server.url()) + QStringLiteral("/settings.json"));
  ASSERT_EQ(fluzzWindows().size(), 1u);

  // The splash: two logo phases of 1.5 s each.
  ASSERT_TRUE(waitForOutput(
      [](const QString& out) { return out.contains(QStringLiteral("開始 Loading...")); }, 20000))
      << outputTail().toStdString();
  // The loading screen downloads and unpacks the archive, then hands over.
  ASSERT_TRUE(
      waitForOutput([](const QString& out) { return out.contains(QStringLiteral("開始選擇語系")); }, 30000))
      << outputTail().toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("開始下載資料")));
  EXPECT_TRUE(output.contains(QStringLiteral("檔案下載並解壓縮完成")));
  EXPECT_TRUE(QDir(appDir.filePath(QStringLiteral("spine/Character"))).exists());
  EXPECT_FALSE(QFile::exists(appDir.filePath(QStringLiteral("spine.zip"))));

  // The language choice after its fade: a 350 × 410 frame in the middle of the 800 × 700 window.
  QThread::msleep(800);
  const QString picture = screenshot(QStringLiteral("start-journey-language-choice"));
  ASSERT_FALSE(picture.isEmpty()) << "import (imagemagick) could not capture the display";
  const QPoint window((1920 - 800) / 2, (1080 - 700) / 2);
  const QRect frame(window + QPoint((800 - 350) / 2, (700 - 410) / 2), QSize(350, 410));
  EXPECT_GT(inkIn(picture, frame.adjusted(20, 20, -20, -20), kWhite), 0.5) << "the frame's picture";
  EXPECT_LT(inkIn(picture, QRect(window + QPoint(20, 20), QSize(100, 600)), kWhite), 0.01)
      << "white around it";
  EXPECT_EQ(process.state(), QProcess::Running);

  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0);
}

}  // namespace
}  // namespace fluzz::test
