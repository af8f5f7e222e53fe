// The window-control plug-in loaded from its library into this program, turning a real window
// titled "fluzz" into the desktop layer on a Wayland desktop of two outputs. What the plug-in
// achieved is read from the compositor: where weston shows the window and in which layer (its
// scene graph), and the input region the window's surface was given (its protocol record).
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QScreen>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "channel/binary_messenger.h"
#include "channel/method_channel.h"
#include "channel/plugin_host.h"
#include "pane_control/plugin_test_kit.h"
#include "weston_session.h"

// Readable rectangles and sizes in failure messages (found by argument lookup: Qt's types live
// in the global namespace).
void PrintTo(const QRect& r, std::ostream* out) {
  *out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
void PrintTo(const QSize& s, std::ostream* out) {
  *out << s.width() << " x " << s.height();
}

namespace fluzz {
namespace {

using channel::EncodableList;
using channel::EncodableMap;
using channel::EncodableValue;
using channel::MethodChannel;
using channel::MethodResult;
using test::WestonSession;

constexpr const char* kPlacementLine = "pane_control: on Wayland the compositor places windows";
constexpr const char* kStackingLine = "pane_control: on Wayland the compositor stacks windows";
// The desktop shell's layer of full-screen windows, above panels and ordinary windows.
constexpr const char* kFullScreenLayer = "0xb0000000";

// The compositor and Qt answer within a few frames; weston-debug runs as a program per look.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
  return test::waitFor(done, ms);
}

// A see-through window with one opaque square: a Wayland window shows only once it has drawn.
class LayerWindow : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(), size()), Qt::transparent);
    p.fillRect(QRect(40, 40, 120, 120), QColor(0xf0, 0x90, 0x30));
  }
};

// The "fluzz" window as weston's scene graph shows it.
struct View {
  std::string layer;  // the layer's stacking position, "0x..."
  QRect rect;         // in the desktop's logical pixels
  bool opaque = true;
};

std::optional<View> fluzzView(const std::string& graph) {
  std::istringstream lines(graph);
  std::string line;
  std::string layer;
  static const QRegularExpression layerLine(QStringLiteral(R"(^Layer \d+ \(pos (0x[0-9a-f]+)\))"));
  static const QRegularExpression position(
      QStringLiteral(R"(position: \((-?[\d.]+), (-?[\d.]+)\) -> \((-?[\d.]+), (-?[\d.]+)\))"));
  while (std::getline(lines, line)) {
    const QString text = QString::fromStdString(line);
    if (auto m = layerLine.match(text); m.hasMatch()) layer = m.captured(1).toStdString();
    if (!text.contains(QLatin1String("top-level window 'fluzz'"))) continue;
    View view{layer, {}, true};
    while (std::getline(lines, line) && !QString::fromStdString(line).contains(QLatin1String("View "))) {
      const QString detail = QString::fromStdString(line);
      if (auto m = position.match(detail); m.hasMatch()) {
        const QPoint topLeft(qRound(m.captured(1).toDouble()), qRound(m.captured(2).toDouble()));
        const QPoint end(qRound(m.captured(3).toDouble()), qRound(m.captured(4).toDouble()));
        view.rect = QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
      }
      if (detail.contains(QLatin1String("[not opaque]"))) view.opaque = false;
    }
    return view;
  }
  return std::nullopt;
}

// The input region of the latest surface titled "fluzz", from the compositor's record of the
// requests: nullopt while it has none of its own (the whole surface takes input).
std::optional<std::vector<QRect>> fluzzInputRegion(const std::string& log) {
  static const QRegularExpression request(QStringLiteral(R"(\]\[proto\] client (0x[0-9a-f]+) rq (.*)$)"));
  // The window's client: the one that titled a toplevel "fluzz".
  std::string client;
  {
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
      auto m = request.match(QString::fromStdString(line));
      if (m.hasMatch() && m.captured(2).contains(QLatin1String(".set_title(\"fluzz\")")))
        client = m.captured(1).toStdString();
    }
  }
  static const QRegularExpression xdgSurface(
      QStringLiteral(R"(get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\))"));
  static const QRegularExpression toplevel(
      QStringLiteral(R"(^xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\))"));
  static const QRegularExpression title(QStringLiteral(R"(^xdg_toplevel@(\d+)\.set_title\("fluzz"\))"));
  static const QRegularExpression newRegion(QStringLiteral(R"(create_region\(new id wl_region@(\d+)\))"));
  static const QRegularExpression add(
      QStringLiteral(R"(^wl_region@(\d+)\.add\((-?\d+), (-?\d+), (-?\d+), (-?\d+)\))"));
  static const QRegularExpression input(
      QStringLiteral(R"(^wl_surface@(\d+)\.set_input_region\((?:wl_region@(\d+)|nil)\))"));
  std::map<int, int> surfaceOfXdg, surfaceOfToplevel;
  std::map<int, std::vector<QRect>> regions;
  std::map<int, std::optional<std::vector<QRect>>> inputOf;
  int fluzzSurface = -1;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    auto m = request.match(QString::fromStdString(line));
    if (!m.hasMatch() || m.captured(1).toStdString() != client) continue;
    const QString rq = m.captured(2);
    if (auto r = xdgSurface.match(rq); r.hasMatch()) {
      surfaceOfXdg[r.captured(1).toInt()] = r.captured(2).toInt();
      inputOf.erase(r.captured(2).toInt());  // a new role for a new surface
    } else if (auto r = toplevel.match(rq); r.hasMatch()) {
      surfaceOfToplevel[r.captured(2).toInt()] = surfaceOfXdg[r.captured(1).toInt()];
    } else if (auto r = title.match(rq); r.hasMatch()) {
      fluzzSurface = surfaceOfToplevel[r.captured(1).toInt()];
    } else if (auto r = newRegion.match(rq); r.hasMatch()) {
      regions[r.captured(1).toInt()].clear();
    } else if (auto r = add.match(rq); r.hasMatch()) {
      regions[r.captured(1).toInt()].emplace_back(r.captured(2).toInt(), r.captured(3).toInt(),
                                                  r.captured(4).toInt(), r.captured(5).toInt());
    } else if (auto r = input.match(rq); r.hasMatch()) {
      auto& current = inputOf[r.captured(1).toInt()];
      if (r.captured(2).isEmpty()) {
        current.reset();
      } else {
        current = regions[r.captured(2).toInt()];
      }
    }
  }
  if (fluzzSurface < 0 || !inputOf.count(fluzzSurface)) return std::nullopt;
  return inputOf[fluzzSurface];
}

std::string describe(const std::optional<std::vector<QRect>>& region) {
  if (!region) return "no input region (the whole surface)";
  std::ostringstream out;
  for (const QRect& r : *region)
    out << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ") ";
  return out.str();
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What is written to std::cout (the plug-in's log) while it lives; the test's own reports, which
// go to the C stdout, stay visible.
class CoutRecorder {
 public:
  CoutRecorder() : _previous(std::cout.rdbuf(_text.rdbuf())) {}
  ~CoutRecorder() { std::cout.rdbuf(_previous); }
  CoutRecorder(const CoutRecorder&) = delete;
  CoutRecorder& operator=(const CoutRecorder&) = delete;
  std::string text() const { return _text.str(); }

 private:
  std::ostringstream _text;
  std::streambuf* _previous;
};

class WaylandLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WestonSession::available()) {
      if (std::getenv("CI"))
        FAIL() << "Wayland tests cannot run: " << qPrintable(WestonSession::skipReason());
      GTEST_SKIP() << qPrintable(WestonSession::skipReason());
    }
    ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 2; }))
        << "Qt sees " << QGuiApplication::screens().size() << " outputs";
    window = std::make_unique<LayerWindow>();
    QSurfaceFormat format;
    format.setAlphaBufferSize(8);
    window->setFormat(format);
    window->setTitle("fluzz");
    window->resize(500, 400);
    window->show();
    ASSERT_TRUE(waitFor([this] { return window->isExposed(); }));
    ASSERT_TRUE(waitFor([] { return fluzzView(WestonSession::sceneGraph()).has_value(); }))
        << WestonSession::sceneGraph();
    host = std::make_unique<channel::PluginHost>(hub.platform(),
                                                 [this](const std::string& line) { hostLog += line; });
    ASSERT_TRUE(host->loadPlugin(FLUZZ_BIN_DIR, "libpane_control_plugin.so",
                                 "PaneControlPluginCApiRegisterWithRegistrar"))
        << hostLog;
  }

  void TearDown() override {
    host.reset();
    window.reset();
  }

  MethodResult call(const std::string& method, EncodableValue arguments = {}) {
    return test::callPaneControl(hub, method, std::move(arguments));
  }

  // Waits for weston to show the window as `expected` wants; answers what it shows.
  std::optional<View> viewWhen(const std::function<bool(const View&)>& expected) {
    std::optional<View> view;
    waitFor([&] {
      view = fluzzView(WestonSession::sceneGraph());
      return view && expected(*view);
    });
    return view;
  }

  std::optional<std::vector<QRect>> inputRegionWhen(const std::vector<QRect>& expected) {
    std::optional<std::vector<QRect>> region;
    waitFor([&] {
      region = fluzzInputRegion(WestonSession::protocolLog());
      return region == expected;
    });
    return region;
  }

  // Rectangles at window-local places, in the global coordinates the app's frame collectors use.
  EncodableList globalRects(const std::vector<QRect>& local) {
    EncodableList flat;
    for (const QRect& r : local) {
      const QPoint at = window->mapToGlobal(r.topLeft());
      for (int v : {at.x(), at.y(), r.width(), r.height()}) flat.emplace_back(v);
    }
    return flat;
  }

  channel::MessengerHub hub;
  std::string hostLog;
  std::unique_ptr<LayerWindow> window;
  std::unique_ptr<channel::PluginHost> host;
};

TEST_F(WaylandLayerTest, FillsTheChosenOutputTakesThePointerOnlyInItsRegionAndSaysOnceWhatItCannotDo) {
  const std::vector<QRect>& outputs = WestonSession::outputs();
  auto recorder = std::make_unique<CoutRecorder>();

  // The home screen's set-up: no title bar, see-through, full screen on the window's output.
  EXPECT_EQ(call("setTitleBarVisibility", EncodableMap{{"visible", false}}).value, EncodableValue(true));
  EXPECT_EQ(call("setBackgroundTransparency", EncodableMap{{"transparent", true}}).value,
            EncodableValue(true));
  EXPECT_EQ(call("setFullScreen").value, EncodableValue(true));
  const int first = static_cast<int>(QGuiApplication::screens().indexOf(window->screen()));
  ASSERT_GE(first, 0);
  std::optional<View> view = viewWhen([&](const View& v) { return v.rect == outputs[first]; });
  ASSERT_TRUE(view) << WestonSession::sceneGraph();
  EXPECT_EQ(view->rect, outputs[first]) << WestonSession::sceneGraph();
  EXPECT_EQ(view->layer, kFullScreenLayer);
  EXPECT_FALSE(view->opaque) << "the layer lost its alpha channel";
  EXPECT_EQ(occurrences(recorder->text(), "no alpha channel"), 0) << recorder->text();
  EXPECT_TRUE(waitFor([&] { return window->size() == outputs[first].size(); }));

  // Input only where the frame collectors asked for it; rectangles arrive in global coordinates.
  const std::vector<QRect> taking{QRect(10, 20, 100, 50), QRect(300, 200, 40, 40)};
  EXPECT_EQ(call("setInputRegion", EncodableMap{{"rects", globalRects(taking)}}).value, EncodableValue(true));
  EXPECT_EQ(inputRegionWhen(taking), taking) << describe(fluzzInputRegion(WestonSession::protocolLog()));
  // Nothing registered: the pointer goes through everywhere (a pixel outside the window).
  EXPECT_EQ(call("setInputRegion", EncodableMap{{"rects", EncodableList{}}}).value, EncodableValue(true));
  EXPECT_EQ(inputRegionWhen({QRect(-1, -1, 1, 1)}), std::vector<QRect>{QRect(-1, -1, 1, 1)});
  call("setInputRegion", EncodableMap{{"rects", globalRects(taking)}});
  EXPECT_EQ(inputRegionWhen(taking), taking);

  // Staying above other windows is the compositor's business: the layer keeps its full screen
  // and its input region, and the log says so once.
  EXPECT_EQ(call("setWindowLevelToHigh", EncodableMap{{"isHigh", true}}).value, EncodableValue(true));
  EXPECT_EQ(call("setWindowLevelToHigh", EncodableMap{{"isHigh", false}}).value, EncodableValue(true));
  waitFor([] { return false; }, 300);  // what the calls set off reaches the compositor
  view = fluzzView(WestonSession::sceneGraph());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->rect, outputs[first]);
  EXPECT_EQ(view->layer, kFullScreenLayer);
  EXPECT_EQ(fluzzInputRegion(WestonSession::protocolLog()), taking);
  EXPECT_EQ(occurrences(recorder->text(), kStackingLine), 1) << recorder->text();

  // Full screen on the other output: the full-screen request names the output.
  const int second = 1 - first;
  EXPECT_EQ(call("moveToScreen", EncodableMap{{"screenIndex", second}}).value, EncodableValue(true));
  view = viewWhen([&](const View& v) { return v.rect == outputs[second]; });
  ASSERT_TRUE(view);
  EXPECT_EQ(view->rect, outputs[second]) << WestonSession::sceneGraph();
  EXPECT_EQ(view->layer, kFullScreenLayer);
  EXPECT_TRUE(waitFor([&] { return window->size() == outputs[second].size(); }));
  // The window's new surface keeps the input region.
  EXPECT_EQ(inputRegionWhen(taking), taking) << describe(fluzzInputRegion(WestonSession::protocolLog()));

  if (const char* folder = std::getenv("FLUZZ_CAPTURE_DIR")) {
    std::printf("capture: %s\n", qPrintable(WestonSession::screenshot(QString::fromLocal8Bit(folder))));
  }
  const std::string fullScreenOutput = recorder->text();
  EXPECT_EQ(occurrences(fullScreenOutput, kPlacementLine), 0) << fullScreenOutput;

  // Places the compositor keeps to itself: each call still succeeds, and the log says so once.
  recorder.reset();
  recorder = std::make_unique<CoutRecorder>();
  // Out of full screen the window takes the size kept for it, larger than the output: weston
  // allows that only once it has confirmed the window left full screen (a larger surface before
  // is a protocol error that ends the program's connection). Weston's desktop shell keeps the
  // view in its full-screen layer until the window is next activated, so the layer says nothing.
  EXPECT_TRUE(call("exitFullScreen").isSuccess());
  view = viewWhen([&](const View& v) { return v.rect.size() == QSize(800, 700); });
  ASSERT_TRUE(view);
  EXPECT_EQ(view->rect.size(), QSize(800, 700)) << WestonSession::sceneGraph();
  EXPECT_TRUE(call("moveWindowToPoint", EncodableMap{{"x", 10.0}, {"y", 20.0}}).isSuccess());
  EXPECT_TRUE(call("moveWindowToCenter").isSuccess());
  EXPECT_TRUE(call("moveToScreen", EncodableMap{{"screenIndex", first}}).isSuccess());
  const std::string placementOutput = recorder->text();
  recorder.reset();
  EXPECT_EQ(occurrences(placementOutput, kPlacementLine), 1) << placementOutput;

  // The monitor chosen while not full screen is the one the next full screen fills.
  EXPECT_EQ(call("setFullScreen").value, EncodableValue(true));
  view = viewWhen([&](const View& v) { return v.rect == outputs[first]; });
  ASSERT_TRUE(view);
  EXPECT_EQ(view->rect, outputs[first]) << WestonSession::sceneGraph();
  EXPECT_EQ(view->layer, kFullScreenLayer);
}

}  // namespace
}  // namespace fluzz
