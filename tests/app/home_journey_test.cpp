// After the sign-in, as a user meets it: the real program under the test X server against the
// real fluzz-server turns its window into the desktop layer with the book in the middle; a click
// where there is no pet, book or dialog reaches the window below; a click on the book opens it.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <csignal>
#include <filesystem>

#include "fluzz_process.h"
#include "server_fixture.h"

namespace fluzz::test {
namespace {

namespace fs = std::filesystem;

void serveGeneratedContent(const server::testing::ServerProcess& server) {
  const fs::path generated = fs::path(FLUZZ_BIN_DIR) / ".." / "content";
  ASSERT_TRUE(fs::exists(generated / "settings.json")) << generated;
  fs::copy(generated, server.dir() / "content",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The share of a rectangle of the screenshot that is not black (the bare test display, or a
// transparent pixel of the layer without a compositor).
double inkIn(const QString& screenshot, const QRect& area) {
  QImage image(screenshot);
  if (image.isNull()) return -1;
  int ink = 0, all = 0;
  for (int y = area.top(); y <= area.bottom(); y += 3) {
    for (int x = area.left(); x <= area.right(); x += 3) {
      ++all;
      if ((image.pixel(x, y) & 0xFFFFFF) != 0) ++ink;
    }
  }
  return all ? double(ink) / all : 0;
}

class HomeJourney : public FluzzProcess {
 protected:
  void xdotool(const QStringList& args) { run(QStringLiteral("xdotool"), args, display); }
  void clickAt(QPoint p) {
    xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
             QStringLiteral("1")});
  }
  void type(const QString& text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text}); }
  bool waitFor(const QString& line, int ms) {
    return waitForOutput([&](const QString& out) { return out.contains(line); }, ms);
  }
};

TEST_F(HomeJourney, SignInLeadsToTheDesktopLayerWhereOnlyTheBookTakesThePointer) {
  server::testing::ServerProcess server;
  serveGeneratedContent(server);
  const std::string email = "mia@example.org";
  const std::string key = server.addAccount(email);
  ASSERT_FALSE(key.empty());
  start(QString::fromStdString(server.url()) + QStringLiteral("/settings.json"));
  const QStringList windows = fluzzWindows();
  ASSERT_EQ(windows.size(), 1u);

  // The 800 × 700 start window in the middle of the 1920 × 1080 display.
  const QPoint window((1920 - 800) / 2, (1080 - 700) / 2);
  ASSERT_TRUE(waitFor(QStringLiteral("開始選擇語系"), 40000)) << output.toStdString();
  QThread::msleep(800);
  clickAt(window + QPoint(400, 427));  // the language choice's confirm icon
  ASSERT_TRUE(waitFor(QStringLiteral("未找到登入令牌"), 20000)) << output.toStdString();
  QThread::msleep(600);
  clickAt(window + QPoint(424, 307));
  type(QString::fromStdString(email));
  clickAt(window + QPoint(424, 372));
  type(QString::fromStdString(key));
  QThread::msleep(300);
  clickAt(window + QPoint(400, 454));  // the sign-in button
  ASSERT_TRUE(waitFor(QStringLiteral("desktop layer ready"), 20000)) << output.toStdString();
  QThread::msleep(1500);

  const QString layer = screenshot(QStringLiteral("home-desktop-layer"));
  ASSERT_FALSE(layer.isEmpty()) << "import (imagemagick) could not capture the display";
  const QRect book(960 - 55, 540 - 72, 111, 144);
  EXPECT_GT(inkIn(layer, book.adjusted(10, 10, -10, -10)), 0.9) << "the closed book in the middle";
  EXPECT_LT(inkIn(layer, QRect(0, 0, 600, 300)), 0.01) << "transparent around it";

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

  // A click on the book opens it in the middle of the screen.
  clickAt({960, 540 + 30});
  QThread::msleep(1200);
  const QString open = screenshot(QStringLiteral("home-open-book"));
  EXPECT_GT(inkIn(open, QRect(960 - 400, 540 - 300, 800, 600)), 0.95) << "the open book";

  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0);
}

}  // namespace
}  // namespace fluzz::test
