// The window-control plug-in loaded from its library into this program, shaping a real window
// titled "fluzz" on the private Xvfb; results are checked as the X server and other X clients
// (xprop, xdotool) see them.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "channel/binary_messenger.h"
#include "channel/method_channel.h"
#include "channel/plugin_host.h"
#include "pane_control/frame_collector_wrapper.h"
#include "pane_control/frame_service.h"
#include "pane_control/method_channel_pane_control.h"
#include "pane_control/pane_control.h"
#include "pane_control/plugin_test_kit.h"
#include "run_task.h"
#include "utils/frame_scheduler.h"
#include "x_test_display.h"

namespace fluzz {
namespace {

using channel::EncodableList;
using channel::EncodableMap;
using channel::EncodableValue;
using channel::MethodCall;
using channel::MethodChannel;
using channel::MethodResult;
using test::waitFor;
using test::XTestDisplay;

// Requests go from the test through the hub to the plug-in, which changes the window over Qt's X
// connection; the results are read back over a second connection or by separate programs. Because
// the two connections are not in step, checks wait for an expected state before comparing. The
// fixture shows the window before it loads the plug-in, since the plug-in looks for it by title
// when it registers. Plug-in and test share one thread, so calls are answered at once, while
// notifications need the event loop to run. This rectangle is the first monitor, index 0.
const QRect kLeft(0, 0, 1920, 1080);
// Starts at x = 1920, where the left monitor ends, and has another size, so a position computed
// from the wrong monitor's origin or size comes out different.
const QRect kRight(1920, 0, 1280, 1024);

// Let stragglers (late events, repeated notifications) arrive.
void settle(int ms = 300) {
  // Runs for the full time whatever happens, unlike waitFor. That is what a check for something
  // not happening needs, such as a second report of the same change.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Keeps where each press landed in the window's own coordinates. A press at global (170, 170) on a
// window at (100, 100) is stored as (70, 70).
class ProbeWindow : public QWindow {
 public:
  std::vector<QPoint> presses;

 protected:
  void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->position().toPoint()); }
};

// Gives each case a visible window, a freshly loaded plug-in and an application side that records
// what the plug-in reports.
class PluginWindowTest : public ::testing::Test {
 protected:
  // The order matters: monitors first, then the window shown and confirmed by the server, then the
  // application's handler, and the plug-in last. Loaded before the titled window exists, the
  // plug-in would install no handler.
  void SetUp() override {
    if (!XTestDisplay::available()) GTEST_SKIP() << qPrintable(XTestDisplay::skipReason());
    ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 2; }))
        << "Qt sees " << QGuiApplication::screens().size() << " screens";
    window = std::make_unique<ProbeWindow>();
    QSurfaceFormat format;
    // The alpha channel is what lets the window be transparent. It has to be requested before
    // show(), because the format is fixed when the native window is created.
    format.setAlphaBufferSize(8);
    window->setFormat(format);
    window->setTitle("fluzz");
    window->setGeometry(100, 100, 800, 700);
    window->show();
    ASSERT_TRUE(waitFor([this] { return window->isExposed(); }));
    // Exposure alone does not prove the position. The later expectations start from this
    // rectangle, so the server must have it first.
    ASSERT_TRUE(waitFor([this] { return serverGeometry() == QRect(100, 100, 800, 700); }));
    appSide.setMethodCallHandler([this](const MethodCall& call, MethodChannel::Result result) {
      fromPlugin.push_back(call.method);
      // Only calls whose arguments are a map with a boolean under "fullScreen" add a report; the
      // method name is recorded for every call.
      if (const auto* args = call.arguments.getIf<EncodableMap>()) {
        for (const auto& [key, value] : *args)
          if (key == EncodableValue("fullScreen") && value.getIf<bool>())
            fullScreenReports.push_back(*value.getIf<bool>());
      }
      result(MethodResult::success(EncodableValue()));
    });
    host = std::make_unique<channel::PluginHost>(hub.platform(),
                                                 [this](const std::string& line) { hostLog += line; });
    loadPlugin();
  }

  // The plug-in host goes before the window, so the plug-in is never left running with its window
  // destroyed.
  void TearDown() override {
    host.reset();
    window.reset();
    // Put the monitors back for the next case.
    if (XTestDisplay::available() && QGuiApplication::screens().size() != 2) {
      XTestDisplay::setMonitor("RIGHT", kRight, false);
      // Qt learns of the monitor through events, so the next case would start with one screen if
      // this did not wait.
      waitFor([] { return QGuiApplication::screens().size() == 2; });
    }
  }

  // A void function of its own because the ASSERT macros return without a value. A failure ends
  // only this function, not its caller.
  void loadPlugin() {
    ASSERT_TRUE(host->loadPlugin(FLUZZ_BIN_DIR, "libpane_control_plugin.so",
                                 "PaneControlPluginCApiRegisterWithRegistrar"))
        << hostLog;
  }

  MethodResult call(const std::string& method, EncodableValue arguments = {}) {
    return test::callPaneControl(hub, method, std::move(arguments));
  }

  // A call, with what it printed on the standard output.
  MethodResult callPrinting(const std::string& method, EncodableValue arguments, std::string& printed) {
    ::testing::internal::CaptureStdout();
    // The plug-in runs in this process and answers before call() returns, so all that it prints
    // while answering falls inside the capture.
    MethodResult reply = call(method, std::move(arguments));
    printed = ::testing::internal::GetCapturedStdout();
    return reply;
  }

  // The window's rectangle as the X server has it.
  QRect serverGeometry() {
    Display* d = XTestDisplay::display();
    // Waits until the server has handled everything sent on this connection; False keeps queued
    // events. It does not wait for Qt's connection, which is why callers poll.
    XSync(d, False);
    ::Window root = 0;
    ::Window child = 0;
    int x = 0;
    int y = 0;
    unsigned w = 0;
    unsigned h = 0;
    unsigned border = 0;
    unsigned depth = 0;
    const auto id = static_cast<::Window>(window->winId());
    // The x and y returned here are relative to the parent window, so they are not used for the
    // result. On failure the empty rectangle matches no expected one.
    if (!XGetGeometry(d, id, &root, &x, &y, &w, &h, &border, &depth)) return {};
    int rootX = 0;
    int rootY = 0;
    // Maps the window's corner (0, 0) to root coordinates. This stays right when a window manager
    // has put the window inside a frame.
    XTranslateCoordinates(d, id, root, 0, 0, &rootX, &rootY, &child);
    return QRect(rootX, rootY, static_cast<int>(w), static_cast<int>(h));
  }

  // Waits for the server to show `expected` and reports what it shows.
  QRect geometryAfterSettling(const QRect& expected) {
    // The outcome of the wait is dropped on purpose: on a timeout the caller's comparison then
    // shows the rectangle actually found.
    waitFor([&] { return serverGeometry() == expected; });
    return serverGeometry();
  }

  // Waits for the server to hold `expected` as the input shape (the plug-in's requests travel on
  // Qt's connection, ours on another) and reports what it holds.
  std::vector<QRect> shapeAfterSettling(const std::vector<QRect>& expected) {
    waitFor([&] { return inputShape() == expected; });
    return inputShape();
  }

  // The rectangles of the window's input shape.
  std::vector<QRect> inputShape() {
    Display* d = XTestDisplay::display();
    XSync(d, False);
    int count = 0;
    int ordering = 0;
    // ShapeInput is the region that takes the pointer, separate from the visible shape. For a
    // window without an input shape the server reports its whole rectangle, which is how
    // "everywhere" looks in the tests.
    XRectangle* rects =
        XShapeGetRectangles(d, static_cast<::Window>(window->winId()), ShapeInput, &count, &ordering);
    std::vector<QRect> out;
    for (int i = 0; i < count; ++i) out.emplace_back(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    // The array is allocated by Xlib and belongs to the caller; it can be null when there are no
    // rectangles.
    if (rects) XFree(rects);
    return out;
  }

  // Asks from a separate process, so the answer is what any other X client sees and not what Qt
  // remembers. The property names are passed on as they are.
  QString xprop(const QStringList& properties) {
    QProcess p;
    p.start("xprop", QStringList{"-id", QString::number(window->winId())} + properties);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // Declared first so that it outlives the channel, the window and the plug-in host, which are
  // destroyed in reverse order.
  channel::MessengerHub hub;
  MethodChannel appSide{hub.app(), "pane_control"};
  std::vector<std::string> fromPlugin;
  std::vector<bool> fullScreenReports;
  std::string hostLog;
  std::unique_ptr<ProbeWindow> window;
  std::unique_ptr<channel::PluginHost> host;
};

// Removes and restores the right monitor. Each change must give exactly one "onDisplayChange", and
// the answer of hasDualScreen must follow.
TEST_F(PluginWindowTest, HasDualScreenFollowsTheMonitorsAndEachChangeIsReportedOnce) {
  EXPECT_EQ(call("hasDualScreen").value, EncodableValue(true));

  XTestDisplay::deleteMonitor("RIGHT");
  ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 1; }));
  // Gives a repeated notification time to arrive; without it the check for exactly one entry could
  // pass too early.
  settle();
  EXPECT_EQ(fromPlugin, std::vector<std::string>{"onDisplayChange"});
  EXPECT_EQ(call("hasDualScreen").value, EncodableValue(false));

  fromPlugin.clear();
  XTestDisplay::setMonitor("RIGHT", kRight, false);
  ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 2; }));
  settle();
  EXPECT_EQ(fromPlugin, std::vector<std::string>{"onDisplayChange"});
  EXPECT_EQ(call("hasDualScreen").value, EncodableValue(true));
}

// A change of state answers true, a request for the state already held answers success without a
// value and moves nothing. Leaving full screen centres the window instead of returning it to (100,
// 100).
TEST_F(PluginWindowTest, FullScreenTwiceThenExitTwice) {
  MethodResult first = call("setFullScreen");
  EXPECT_EQ(first.value, EncodableValue(true));
  EXPECT_EQ(geometryAfterSettling(kLeft), kLeft);

  EXPECT_TRUE(call("setFullScreen").isSuccess());
  EXPECT_EQ(call("setFullScreen").value, EncodableValue());  // already full: none, no move
  settle(100);
  EXPECT_EQ(serverGeometry(), kLeft);

  std::string printed;
  MethodResult exit = callPrinting("exitFullScreen", {}, printed);
  EXPECT_EQ(exit.value, EncodableValue(true));
  EXPECT_NE(printed.find("Current Monitor Index: 0\n"), std::string::npos) << printed;
  // x is (1920 - 800) / 2 = 560 and y is (1080 - 700) / 2 = 190.
  const QRect centred(560, 190, 800, 700);  // 800 x 700 in the middle of the 1920 x 1080 work area
  EXPECT_EQ(geometryAfterSettling(centred), centred);

  MethodResult again = call("exitFullScreen");
  EXPECT_TRUE(again.isSuccess());
  EXPECT_EQ(again.value, EncodableValue());
  settle(100);
  EXPECT_EQ(serverGeometry(), centred);
}

// The new size applies at once and keeps the corner at (100, 100), but leaving full screen gives
// 800 x 700 again, not 640 x 480.
TEST_F(PluginWindowTest, SetWindowSizeDoesNotChangeTheStoredSize) {
  EXPECT_EQ(call("setWindowSize", EncodableMap{{"width", 640}, {"height", 480}}).value, EncodableValue(true));
  EXPECT_EQ(geometryAfterSettling(QRect(100, 100, 640, 480)), QRect(100, 100, 640, 480));
  call("setFullScreen");
  EXPECT_EQ(geometryAfterSettling(kLeft), kLeft);
  call("exitFullScreen");
  EXPECT_EQ(geometryAfterSettling(QRect(560, 190, 800, 700)), QRect(560, 190, 800, 700));
}

TEST_F(PluginWindowTest, MoveToScreenPlacesTheWindowOnTheChosenMonitor) {
  struct Case {
    int index;
    bool fullScreen;
    QRect expected;
    bool invalid;
  };
  // The rows run on one window and build on each other: full screen is entered in the fourth row
  // and stays on for the rest, where setFullScreen has nothing left to do. The first row gives x =
  // 1920 + (1280 - 800) / 2 = 2160 and y = (1024 - 700) / 2 = 162.
  const Case cases[] = {
      {1, false, QRect(1920 + 240, 162, 800, 700), false},  // stored size centred on the right monitor
      {5, false, QRect(560, 190, 800, 700), true},          // no such monitor: the first one
      {-1, false, QRect(560, 190, 800, 700), true},
      {1, true, kRight, false},  // full screen stays full screen on the new monitor
      {0, true, kLeft, false},
      {7, true, kLeft, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screenIndex " << c.index << (c.fullScreen ? " full screen" : ""));
    if (c.fullScreen) call("setFullScreen");
    std::string printed;
    MethodResult reply = callPrinting("moveToScreen", EncodableMap{{"screenIndex", c.index}}, printed);
    EXPECT_EQ(reply.value, EncodableValue(true));
    const std::string line =
        "Invalid screen index: " + std::to_string(c.index) + ". Defaulting to primary monitor.\n";
    // Checked both ways: the message must appear for an index without a monitor and must be absent
    // for a valid one. The reply is true in both cases.
    EXPECT_EQ(printed.find(line) != std::string::npos, c.invalid) << printed;
    EXPECT_EQ(geometryAfterSettling(c.expected), c.expected);
  }
}

// The move to the right monitor comes first so that the monitor's origin is not (0, 0); on the
// left one, relative and global points would be the same.
TEST_F(PluginWindowTest, MoveWindowToPointIsRelativeToTheCurrentMonitorAndCentreUsesItsWorkArea) {
  call("moveToScreen", EncodableMap{{"screenIndex", 1}});
  ASSERT_EQ(geometryAfterSettling(QRect(2160, 162, 800, 700)), QRect(2160, 162, 800, 700));

  std::string printed;
  // Fractions are cut off, not rounded: 10.9 becomes 10 and lands at 1920 + 10 = 1930, while 20.2
  // becomes 20.
  MethodResult reply = callPrinting("moveWindowToPoint", EncodableMap{{"x", 10.9}, {"y", 20.2}}, printed);
  EXPECT_TRUE(reply.isSuccess());
  EXPECT_EQ(reply.value, EncodableValue());
  EXPECT_NE(printed.find("Current Monitor Index: 1\n"), std::string::npos) << printed;
  EXPECT_EQ(geometryAfterSettling(QRect(1930, 20, 800, 700)), QRect(1930, 20, 800, 700));

  EXPECT_EQ(call("moveWindowToCenter").value, EncodableValue(true));
  // Taken from Qt and not from kRight, because the work area can be smaller than the monitor where
  // a panel reserves space.
  const QRect work = QGuiApplication::screens().at(1)->availableGeometry();
  const QRect centred(work.left() + (work.width() - 800) / 2, work.top() + (work.height() - 700) / 2, 800,
                      700);
  EXPECT_EQ(geometryAfterSettling(centred), centred);
}

// Checks each setting in both directions, in the properties a window manager would read as well as
// in Qt's own flags.
TEST_F(PluginWindowTest, TitleBarAndWindowLevelShowInTheWindowManagerProperties) {
  // Motif hints "= 0x2, 0x1, 0x0": decorations given (flag 0x2), and they are none.
  const auto frameless = [this] { return xprop({"_MOTIF_WM_HINTS"}).contains("= 0x2, 0x1, 0x0"); };
  EXPECT_EQ(call("setTitleBarVisibility", EncodableMap{{"visible", false}}).value, EncodableValue(true));
  EXPECT_TRUE(waitFor(frameless)) << qPrintable(xprop({"_MOTIF_WM_HINTS"}));
  EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
  call("setTitleBarVisibility", EncodableMap{{"visible", true}});
  EXPECT_TRUE(waitFor([&] { return !frameless(); })) << qPrintable(xprop({"_MOTIF_WM_HINTS"}));

  // Changing the level must neither move nor resize the window, so its rectangle is kept for
  // comparison after each switch.
  const QRect before = serverGeometry();
  EXPECT_EQ(call("setWindowLevelToHigh", EncodableMap{{"isHigh", true}}).value, EncodableValue(true));
  // The window has to be on screen again before its state and position mean anything.
  ASSERT_TRUE(waitFor([this] { return window->isExposed(); }));
  const auto above = [this] { return xprop({"_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE"); };
  EXPECT_TRUE(waitFor(above)) << qPrintable(xprop({"_NET_WM_STATE"}));
  EXPECT_EQ(geometryAfterSettling(before), before);

  EXPECT_EQ(call("setWindowLevelToHigh", EncodableMap{{"isHigh", false}}).value, EncodableValue(true));
  ASSERT_TRUE(waitFor([this] { return window->isExposed(); }));
  EXPECT_TRUE(waitFor([&] { return !above(); })) << qPrintable(xprop({"_NET_WM_STATE"}));
  EXPECT_EQ(geometryAfterSettling(before), before);
}

// These checks need a running window manager, as it is the one that keeps the window states. The
// reports add up in fullScreenReports, so each step expects the whole history so far: true, false,
// true, false.
TEST_F(PluginWindowTest, UnderAWindowManagerTheLayerSkipsTheTaskbarAndStepsAsideForFullScreenApplications) {
  // A real window manager for this case only.
  QProcess wm;
  wm.start("openbox", {"--sm-disable"});
  ASSERT_TRUE(wm.waitForStarted(5000)) << "openbox (scripts/bootstrap.sh installs it)";
  const auto rootProperty = [](const char* name) {
    QProcess p;
    p.start("xprop", {"-root", name});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  // A window manager sets this root property once it is in charge. Going on earlier could send
  // requests that nobody handles yet.
  ASSERT_TRUE(waitFor([&] { return rootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id"); }, 10000));

  EXPECT_TRUE(call("setFullScreen").isSuccess());
  const auto skips = [this] {
    const QString state = xprop({"_NET_WM_STATE"});
    return state.contains("_NET_WM_STATE_SKIP_TASKBAR") && state.contains("_NET_WM_STATE_SKIP_PAGER");
  };
  EXPECT_TRUE(waitFor(skips, 5000)) << qPrintable(xprop({"_NET_WM_STATE"}));

  // The reply repeats the new watching state, so switching it off further down answers false.
  EXPECT_EQ(call("watchFullScreenApps", EncodableMap{{"enabled", true}}).value, EncodableValue(true));
  // A video player goes full screen in front, then leaves full screen.
  QWindow video;
  video.setTitle("video");
  video.setGeometry(200, 200, 320, 240);
  video.show();
  video.requestActivate();
  // Leaves time for a wrong report to show up before the list is checked to be empty.
  settle(500);
  EXPECT_TRUE(fullScreenReports.empty()) << "a normal window in front is no reason to step aside";
  video.showFullScreen();
  EXPECT_TRUE(waitFor([this] { return fullScreenReports == std::vector<bool>{true}; }, 5000))
      << "reports: " << fullScreenReports.size();
  video.showNormal();
  EXPECT_TRUE(waitFor(
      [this] {
        return fullScreenReports == std::vector<bool>{true, false};
      },
      5000))
      << "reports: " << fullScreenReports.size();
  video.showFullScreen();
  EXPECT_TRUE(waitFor([this] { return fullScreenReports.size() == 3 && fullScreenReports.back(); }, 5000));
  // Closing while in full screen, without showNormal() first, must also count as leaving it.
  video.close();  // it goes: the pets come back
  EXPECT_TRUE(waitFor([this] { return fullScreenReports.size() == 4 && !fullScreenReports.back(); }, 5000));

  EXPECT_EQ(call("watchFullScreenApps", EncodableMap{{"enabled", false}}).value, EncodableValue(false));
  EXPECT_TRUE(call("exitFullScreen").isSuccess());
  // The skip states belong to full screen and must go with it. The window manager is stopped only
  // afterwards, so that it can still handle the change.
  EXPECT_TRUE(waitFor([&] { return !skips(); }, 5000)) << qPrintable(xprop({"_NET_WM_STATE"}));
  wm.terminate();
  wm.waitForFinished(5000);
}

// The region is stored while the window is opaque and takes effect only with transparency: before
// that, the whole window keeps the input.
TEST_F(PluginWindowTest, TransparentWindowTakesThePointerOnlyInsideTheRegisteredRectangles) {
  // Input shapes are in window coordinates, so the whole window starts at (0, 0) and not at (100,
  // 100).
  const QRect full(0, 0, 800, 700);
  // Rectangles are global: (150, 160) is (50, 60) inside the window at (100, 100).
  EXPECT_EQ(call("setInputRegion", EncodableMap{{"rects", std::vector<int32_t>{150, 160, 100, 80}}}).value,
            EncodableValue(true));
  EXPECT_EQ(shapeAfterSettling({full}), std::vector<QRect>{full});  // opaque window: everywhere

  EXPECT_EQ(call("setBackgroundTransparency", EncodableMap{{"transparent", true}}).value,
            EncodableValue(true));
  EXPECT_EQ(shapeAfterSettling({QRect(50, 60, 100, 80)}), std::vector<QRect>{QRect(50, 60, 100, 80)});

  // A click outside the rectangle reaches the desktop, one inside reaches the window.
  ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "500", "500", "click", "1"}), 0);
  // The first click, at (500, 500), lies within the window but outside the rectangle. This second
  // one also serves as a marker: once it has arrived, the first would have been seen too, so
  // exactly one press proves the click-through.
  ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "170", "170", "click", "1"}), 0);
  ASSERT_TRUE(waitFor([this] { return !window->presses.empty(); }));
  settle(200);
  EXPECT_EQ(window->presses, std::vector<QPoint>{QPoint(70, 70)});

  call("setInputRegion", EncodableMap{{"rects", std::vector<int32_t>{}}});
  EXPECT_TRUE(shapeAfterSettling({}).empty());  // nothing registered: all of it is click-through

  // An opaque window takes the pointer everywhere again, even though the registered list is still
  // empty.
  call("setBackgroundTransparency", EncodableMap{{"transparent", false}});
  EXPECT_EQ(shapeAfterSettling({full}), std::vector<QRect>{full});
}

// The plug-in finds its window by title at each operation, so renaming it is enough to make it
// disappear for the plug-in while the test still holds it.
TEST_F(PluginWindowTest, WithoutTheWindowEveryWindowOperationFailsWithNoWindow) {
  // Full screen has to be on first; otherwise exitFullScreen would have nothing to leave and would
  // succeed without a value, never reaching the search for the window.
  call("setFullScreen");
  window->setTitle("not fluzz");
  const QRect before = geometryAfterSettling(kLeft);
  struct Case {
    std::string method;
    EncodableValue arguments;
    // No value means the error must come without a message; for the two rows with a text it must
    // match exactly.
    std::optional<std::string> message;
  };
  const std::vector<Case> cases = {
      {"setWindowSize", EncodableMap{{"width", 10}, {"height", 10}}, std::nullopt},
      {"moveWindowToPoint", EncodableMap{{"x", 1.0}, {"y", 1.0}}, "No window to move."},
      {"moveWindowToCenter", {}, std::nullopt},
      {"exitFullScreen", {}, "No window to exit full screen."},
      {"setTitleBarVisibility", EncodableMap{{"visible", false}}, std::nullopt},
      {"setWindowLevelToHigh", EncodableMap{{"isHigh", true}}, std::nullopt},
      {"setBackgroundTransparency", EncodableMap{{"transparent", true}}, std::nullopt},
      {"moveToScreen", EncodableMap{{"screenIndex", 1}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    MethodResult reply = call(c.method, c.arguments);
    EXPECT_EQ(reply.kind, MethodResult::Kind::error);
    EXPECT_EQ(reply.errorCode, "NO_WINDOW");
    EXPECT_EQ(reply.errorMessage, c.message);
  }
  // The errors must have had no side effect: after a pause for late changes, the window still
  // fills the left monitor and keeps its frame.
  settle(100);
  EXPECT_EQ(serverGeometry(), before);
  EXPECT_FALSE(window->flags().testFlag(Qt::FramelessWindowHint));

  // Still full screen (exitFullScreen changed nothing), so setFullScreen answers none without
  // looking for the window.
  EXPECT_EQ(call("setFullScreen").kind, MethodResult::Kind::success);
  EXPECT_EQ(call("hasDualScreen").value, EncodableValue(true));
  // With the title back the same plug-in finds the window again and leaves full screen, so the
  // failures left its state usable.
  window->setTitle("fluzz");
  EXPECT_EQ(call("exitFullScreen").value, EncodableValue(true));
}

// Loading still succeeds, but the channel stays without a handler, so even hasDualScreen, which
// needs no window once registered, is not implemented.
TEST_F(PluginWindowTest, RegisteredWithoutTheWindowThePluginInstallsNoHandler) {
  // The plug-in loaded by SetUp must go first, or its handler would answer the call below.
  host.reset();
  window->setTitle("someone else");
  host = std::make_unique<channel::PluginHost>(hub.platform());
  loadPlugin();
  EXPECT_EQ(call("hasDualScreen").kind, MethodResult::Kind::notImplemented);
}

TEST_F(PluginWindowTest, BadArgumentsGetAnErrorNamingTheArgument) {
  struct Case {
    std::string method;
    EncodableValue arguments;
    std::string named;
  };
  // The rows cover a missing map, a value that is not a map, wrong types, a misspelt key and
  // values out of range. Types are not converted: 1.0 is no index and 1 is no boolean. 1 << 40
  // does not fit 32 bits, and three numbers do not make a rectangle of four.
  const std::vector<Case> cases = {
      {"moveToScreen", {}, "screenIndex"},
      {"moveToScreen", EncodableValue(1), "screenIndex"},
      {"moveToScreen", EncodableMap{{"screenIndex", "1"}}, "screenIndex"},
      {"moveToScreen", EncodableMap{{"screenIndex", 1.0}}, "screenIndex"},
      {"moveToScreen", EncodableMap{{"screenIndex", int64_t{1} << 40}}, "screenIndex"},
      {"setWindowLevelToHigh", EncodableMap{{"isHigh", 1}}, "isHigh"},
      {"setTitleBarVisibility", EncodableList{false}, "visible"},
      {"setBackgroundTransparency", EncodableMap{{"Transparent", true}}, "transparent"},
      {"setWindowSize", EncodableMap{{"width", 10}}, "height"},
      {"setWindowSize", EncodableMap{{"width", -10}, {"height", 10}}, "width"},
      {"moveWindowToPoint", EncodableMap{{"x", "left"}, {"y", 2.0}}, "x"},
      {"moveWindowToPoint", EncodableMap{{"x", 1.0}, {"y", std::nan("")}}, "y"},
      {"setInputRegion", EncodableMap{{"rects", std::vector<int32_t>{1, 2, 3}}}, "rects"},
      {"setInputRegion", EncodableMap{{"rects", EncodableList{1, 2, 3, "4"}}}, "rects"},
  };
  const QRect before = serverGeometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + channel::describe(c.arguments));
    MethodResult reply = call(c.method, c.arguments);
    ASSERT_EQ(reply.kind, MethodResult::Kind::error);
    EXPECT_EQ(reply.errorCode, "BAD_ARGUMENTS");
    ASSERT_TRUE(reply.errorMessage.has_value());
    // The name is looked for in quotes, so that a short one such as "x" cannot match a letter
    // elsewhere in the message.
    EXPECT_NE(reply.errorMessage->find("\"" + c.named + "\""), std::string::npos) << *reply.errorMessage;
  }
  settle(100);
  EXPECT_EQ(serverGeometry(), before);
  // The row for setWindowLevelToHigh was refused, so the flag must not have been set on the way.
  EXPECT_FALSE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(PluginWindowTest, PlatformVersionAndUnknownMethods) {
  QFile release("/proc/sys/kernel/osrelease");
  ASSERT_TRUE(release.open(QIODevice::ReadOnly));
  // The kernel release file ends with a line break, which trimmed() removes before the comparison.
  const std::string expected = "Linux " + release.readAll().trimmed().toStdString();
  EXPECT_EQ(call("getPlatformVersion").value, EncodableValue(expected));
  EXPECT_EQ(call("maximize").kind, MethodResult::Kind::notImplemented);
}

// The application's client and frame collectors driving the real plug-in and window.
TEST_F(PluginWindowTest, ClientShapesTheWindowAndFrameCollectorsSetItsInputRegion) {
  // The client takes over the application end of this hub. At the end a default instance replaces
  // it, since the hub is destroyed with the fixture.
  PaneControlPlatform::setInstance(std::make_shared<MethodChannelPaneControl>(hub.app()));
  test::runTask(PaneControl::setTitleBarVisibility());
  test::runTask(PaneControl::setBackgroundTransparency());
  test::runTask(PaneControl::setFullScreen());
  EXPECT_TRUE(test::runTask(PaneControl::hasDualScreen()));
  EXPECT_EQ(geometryAfterSettling(kLeft), kLeft);
  EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
  // Transparent with no collector yet: the input shape is empty and the pointer passes through
  // everywhere.
  EXPECT_TRUE(shapeAfterSettling({}).empty());

  std::vector<std::string> changes;
  PaneControl::setDisplayChangeHandler([&](const std::string& m) { changes.push_back(m); });
  {
    // Built without a scheduler or service, so it uses the defaults, and its rectangle travels
    // through the client to the plug-in. The window is full screen at (0, 0), so global and window
    // coordinates are equal.
    FrameCollectorWrapper pet([] { return std::optional<QRect>(QRect(300, 400, 120, 90)); });
    pet.build();
    // No frame is drawn here, so its end is played by hand; without this the measurement would
    // stay queued.
    FrameScheduler::instance().runPostFrameCallbacks();
    EXPECT_TRUE(waitFor([this] { return inputShape() == std::vector<QRect>{QRect(300, 400, 120, 90)}; }));
  }
  // The collector went out of scope, which withdraws its rectangle. The empty list reaches the
  // server after a few turns of the event loop.
  EXPECT_TRUE(waitFor([this] { return inputShape().empty(); }));

  XTestDisplay::deleteMonitor("RIGHT");
  ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 1; }));
  settle();
  EXPECT_EQ(changes, std::vector<std::string>{"onDisplayChange"});
  // The handler refers to the local list, so it is removed before that list goes away.
  PaneControl::removeHandler();
  PaneControlPlatform::setInstance(std::make_shared<MethodChannelPaneControl>());
}

}  // namespace
}  // namespace fluzz
