// After the sign-in, as a user meets it: the real program under the test X server against the
// real fluzz-server turns its window into the desktop layer with the book in the middle and the
// pets of the last run back on the desktop; a click where there is no pet, book or dialog
// reaches the window below; a click on the book opens it; the tray icon's menu hides the pets,
// opens the book and quits.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <csignal>
#include <filesystem>

#include "fluzz_process.h"
#include "journey.h"
#include "server_fixture.h"

namespace fluzz::test {
namespace {

class HomeJourney : public DesktopJourney {};

TEST_F(HomeJourney, SignInLeadsToTheDesktopLayerWhereOnlyTheBookTakesThePointer) {
  server::testing::ServerProcess server;
  serveGeneratedContent(server);
  const std::string email = "mia@example.org";
  const std::string key = server.addAccount(email);
  ASSERT_FALSE(key.empty());
  // Two pets were on the desktop when the last run ended.
  {
    QFile prefs(appDir.filePath(QStringLiteral("shared_preferences.json")));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write(R"({"fluzzpf.fluzzIds":"[\"fluzz_001\",\"fluzz_001\"]"})");
  }
  startTray();
  start(QString::fromStdString(server.url()) + QStringLiteral("/settings.json"));
  const QStringList windows = fluzzWindows();
  ASSERT_EQ(windows.size(), 1u);

  // The 800 × 700 start window in the middle of the 1920 × 1080 display.
  const QPoint window((1920 - 800) / 2, (1080 - 700) / 2);
  ASSERT_TRUE(waitFor(QStringLiteral("開始選擇語系"), 40000)) << outputTail().toStdString();
  QThread::msleep(800);
  clickAt(window + QPoint(400, 427));  // the language choice's confirm icon
  ASSERT_TRUE(waitFor(QStringLiteral("未找到登入令牌"), 20000)) << outputTail().toStdString();
  QThread::msleep(600);
  // The form's fields are looked at and typed into again when they missed the keys.
  ASSERT_TRUE(signInThroughForm(email, key, QStringLiteral("home-sign-in"))) << outputTail().toStdString();
  QThread::msleep(1500);

  // A new player: the tutorial's first panel in the middle, over the closed book.
  const QString layer = screenshot(QStringLiteral("home-desktop-layer"));
  ASSERT_FALSE(layer.isEmpty()) << "import (imagemagick) could not capture the display";
  EXPECT_GT(inkIn(layer, QRect(960 - 90, 540 - 200, 180, 200), kBlack), 0.9) << "the tutorial's first panel";
  EXPECT_LT(inkIn(layer, QRect(100, 0, 500, 300), kBlack), 0.01) << "transparent around it";
  const QRect floor(0, 1080 - 260, 1920, 260);
  EXPECT_GT(inkIn(layer, floor, kBlack), 0.02) << "the pets of the last run, back on the desktop";

  // A window below the layer: the click where nothing of the layer is reaches it.
  QProcess below;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  below.setProcessEnvironment(env);
  below.start(QStringLiteral("xev"), {QStringLiteral("-geometry"), QStringLiteral("300x200+40+40"),
                                      QStringLiteral("-event"), QStringLiteral("button")});
  ASSERT_TRUE(below.waitForStarted(5000));
  QThread::msleep(1500);
  xdotool({QStringLiteral("windowraise"), windows.first()});
  QThread::msleep(500);
  clickAt({150, 120});
  QString events;
  for (int i = 0; i < 30 && !events.contains(QStringLiteral("ButtonPress")); ++i) {
    below.waitForReadyRead(100);
    events += QString::fromUtf8(below.readAllStandardOutput());
  }
  EXPECT_TRUE(events.contains(QStringLiteral("ButtonPress"))) << "the click did not pass through the layer";
  below.kill();
  below.waitForFinished(3000);

  // The tray icon's menu: the pets go away and come back.
  ASSERT_TRUE(output.contains(QStringLiteral("tray icon shown"))) << outputTail().toStdString();
  pickTrayEntry(0);
  ASSERT_TRUE(waitFor(QStringLiteral("pets hidden"), 5000)) << outputTail().toStdString();
  QThread::msleep(500);
  EXPECT_LT(inkIn(screenshot(QStringLiteral("home-pets-hidden")), floor, kBlack), 0.001)
      << "no pet on the desktop";
  pickTrayEntry(0);
  ASSERT_TRUE(waitFor(QStringLiteral("pets shown"), 5000)) << outputTail().toStdString();

  // The panel's confirm icon: the tutorial's next step points at the closed book.
  clickAt({960, 710});
  QThread::msleep(800);
  const QString book = screenshot(QStringLiteral("home-tutorial-closed-book"));
  EXPECT_GT(inkIn(book, QRect(960 - 45, 540 - 20, 90, 120), kBlack), 0.9) << "the closed book in the middle";
  EXPECT_LT(inkIn(book, QRect(960 - 60, 800, 120, 60), kBlack), 0.01) << "the panel has gone";

  // A click on the book opens it in the middle of the screen.
  clickAt({960, 540 + 30});
  QThread::msleep(1200);
  const QString open = screenshot(QStringLiteral("home-open-book"));
  EXPECT_GT(inkIn(open, QRect(960 - 400, 540 - 300, 800, 600), kBlack), 0.95) << "the open book";

  // Quit from the tray.
  pickTrayEntry(2);
  ASSERT_TRUE(process.waitForFinished(10000)) << "the program did not end";
  EXPECT_EQ(process.exitCode(), 0);
}

}  // namespace
}  // namespace fluzz::test
