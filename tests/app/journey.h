#pragma once

// What the whole-program journeys share: the generated content served by the real server, and
// how much of a screenshot's rectangle is drawn on.

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "fluzz_process.h"
#include "server_fixture.h"

namespace fluzz::test {

// The bare test display, and the desktop layer's transparent pixels.
inline constexpr QRgb kBlack = 0xFF000000;

// The generated content tree (tools/assetgen) of this build.
inline std::filesystem::path generatedContent() {
  return std::filesystem::path(FLUZZ_BIN_DIR) / ".." / "content";
}

// The generated content tree, laid over the server's own.
inline void serveGeneratedContent(const server::testing::ServerProcess& server) {
  namespace fs = std::filesystem;
  const fs::path generated = generatedContent();
  ASSERT_TRUE(fs::exists(generated / "settings.json")) << generated;
  fs::copy(generated, server.dir() / "content",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The share of a rectangle of the screenshot (every other pixel) that is not `background`;
// -1 when the picture cannot be read.
inline double inkIn(const QString& screenshot, const QRect& area, QRgb background) {
  QImage image(screenshot);
  if (image.isNull()) return -1;
  int ink = 0, all = 0;
  for (int y = area.top(); y <= area.bottom(); y += 2) {
    for (int x = area.left(); x <= area.right(); x += 2) {
      ++all;
      if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++ink;
    }
  }
  return all ? double(ink) / all : 0;
}

// The bounding boxes of the separate drawn shapes of a screenshot that are at least `minSide`
// pixels both ways, found on a grid of 4 × 4 pixel cells; a cell is drawn on when its centre is
// not `background`. What is drawn in `ignore` (the book, a badge) counts as background.
inline std::vector<QRect> shapesIn(const QString& screenshot, QRgb background,
                                   const std::vector<QRect>& ignore, int minSide = 60) {
  QImage image(screenshot);
  std::vector<QRect> shapes;
  if (image.isNull()) return shapes;
  for (const QRect& r : ignore)
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y)
      for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x)
        image.setPixel(x, y, background);
  constexpr int kCell = 4;
  const int w = image.width() / kCell, h = image.height() / kCell;
  std::vector<char> ink(size_t(w) * h), seen(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ink[size_t(y) * w + x] =
          (image.pixel(x * kCell + kCell / 2, y * kCell + kCell / 2) & 0xFFFFFF) != (background & 0xFFFFFF);
  std::vector<int> stack;
  for (int start = 0; start < w * h; ++start) {
    if (!ink[start] || seen[start]) continue;
    int left = w, top = h, right = -1, bottom = -1;
    stack.push_back(start);
    seen[start] = 1;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      const int x = at % w, y = at / w;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
      bottom = std::max(bottom, y);
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
        const int i = n[1] * w + n[0];
        if (ink[i] && !seen[i]) {
          seen[i] = 1;
          stack.push_back(i);
        }
      }
    }
    const QRect shape(left * kCell, top * kCell, (right - left + 1) * kCell, (bottom - top + 1) * kCell);
    if (shape.width() < minSide || shape.height() < minSide) continue;
    shapes.push_back(shape);
  }
  return shapes;
}

// Drives the real program with the pointer and the keyboard of the test display (xdotool), and a
// tray host for its tray icon.
class DesktopJourney : public FluzzProcess {
 protected:
  void xdotool(const QStringList& args) { run(QStringLiteral("xdotool"), args, display); }
  void clickAt(QPoint p) {
    xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
             QStringLiteral("click"), QStringLiteral("1")});
  }
  // (After "--": a text starting with '-', such as a sign-in key, is typed, not read as an option.)
  void type(const QString& text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("--"),
             text});
  }
  // Presses at `from`, moves to `to` in steps the program sees as a drag, and lets go.
  void drag(QPoint from, QPoint to) {
    xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
             QStringLiteral("mousedown"), QStringLiteral("1")});
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i) {
      const QPoint at = from + (to - from) * i / kSteps;
      xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
      QThread::msleep(30);
    }
    QThread::msleep(150);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
  }
  // Types `text` into the field at `field` (a box 260 × 28 around it) and looks that it shows
  // something; under load a field can miss the keys that follow its click, so it is cleared and
  // typed into again, up to three times.
  bool typeInto(QPoint field, const QString& text, const QString& name) {
    const QRect box(field.x() - 130, field.y() - 14, 260, 28);
    for (int attempt = 0; attempt < 3; ++attempt) {
      clickAt(field);
      QThread::msleep(300);
      xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
      type(text);
      QThread::msleep(800);
      QImage shot(screenshot(name));
      int bright = 0;
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) bright += qGray(shot.pixel(x, y)) > 140 ? 1 : 0;
      if (bright > 60) return true;  // more than the text cursor
    }
    return false;
  }
  // Fills the sign-in form of the 800 × 700 start window in the middle of a 1920 × 1080 display,
  // sends it and waits for the home screen's desktop layer. A refused sign-in (a key lost on the
  // way through the X server) is typed again after its error dialog is closed; false when a field
  // would not take the keys or the home screen never comes.
  bool signInThroughForm(const std::string& email, const std::string& key, const QString& picture) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!typeInto({984, 497}, QString::fromStdString(email), picture)) return false;
      if (!typeInto({984, 562}, QString::fromStdString(key), picture)) return false;
      const qsizetype before = output.count(QStringLiteral("登入失敗"));
      clickAt({960, 644});
      if (!waitForOutput(
              [&](const QString& out) {
                return out.contains(QStringLiteral("desktop layer ready")) ||
                       out.count(QStringLiteral("登入失敗")) > before;
              },
              40000))
        return false;
      if (output.contains(QStringLiteral("desktop layer ready"))) return true;
      QThread::msleep(800);
      clickAt({960, 605});  // the error dialog's confirm button
      QThread::msleep(800);
    }
    return false;
  }
  bool waitFor(const QString& line, int ms) {
    return waitForOutput([&](const QString& out) { return out.contains(line); }, ms);
  }
  // Opens the tray icon's menu (the icon is the first in the tray host at the top left) and
  // picks its `index`-th entry with the keyboard.
  void pickTrayEntry(int index) {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("12"), QStringLiteral("16"), QStringLiteral("click"),
             QStringLiteral("3")});
    QThread::msleep(700);
    QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")};
    for (int i = 0; i <= index; ++i) keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    xdotool(keys);
  }
  // A tray host in the top left corner of the display, for the length of the test.
  void startTray() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tray.setProcessEnvironment(env);
    tray.start(QStringLiteral("trayer"),
               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                QStringLiteral("--width"), QStringLiteral("64"), QStringLiteral("--heighttype"),
                QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32"),
                QStringLiteral("--SetDockType"), QStringLiteral("false")});
    ASSERT_TRUE(tray.waitForStarted(5000)) << "trayer (scripts/bootstrap.sh installs it)";
    QThread::msleep(800);
  }
  void TearDown() override {
    if (tray.state() != QProcess::NotRunning) {
      tray.kill();
      tray.waitForFinished(3000);
    }
    FluzzProcess::TearDown();
  }
  QProcess tray;
};

}  // namespace fluzz::test
