// The application's side of the window channel, against a recording plug-in side on a real
// messenger hub (no window needed).
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QCoreApplication>

#include <memory>
#include <optional>
#include <vector>

#include "channel/binary_messenger.h"
#include "channel/method_channel.h"
#include "pane_control/frame_collector_wrapper.h"
#include "pane_control/frame_service.h"
#include "pane_control/method_channel_pane_control.h"
#include "pane_control/pane_control.h"
#include "pane_control/platform_exception.h"
#include "run_task.h"
#include "utils/frame_scheduler.h"

namespace fluzz {
namespace {

using channel::EncodableMap;
using channel::EncodableValue;
using channel::MethodCall;
using channel::MethodChannel;
using channel::MethodResult;

// A plug-in side that records every call and answers with a preset reply.
class ClientTest : public ::testing::Test {
 protected:
  // The client under test becomes the process-wide platform instance, on the application end of
  // the hub. The handler reads reply when a call arrives, so a test can change the answer between
  // calls.
  void SetUp() override {
    PaneControlPlatform::setInstance(std::make_shared<MethodChannelPaneControl>(hub.app()));
    pluginSide.setMethodCallHandler([this](const MethodCall& call, MethodChannel::Result result) {
      calls.push_back(call);
      result(reply);
    });
  }
  void TearDown() override {
    // Leave a default instance that no longer points at this test's hub.
    PaneControlPlatform::setInstance(std::make_shared<MethodChannelPaneControl>());
  }

  // Declared before pluginSide, which is built from it; members are initialised in declaration
  // order.
  channel::MessengerHub hub;
  MethodChannel pluginSide{hub.platform(), "pane_control"};
  std::vector<MethodCall> calls;
  // Success with true satisfies the plain operations and hasDualScreen alike; tests of other
  // outcomes overwrite it.
  MethodResult reply = MethodResult::success(true);
};

// Runs each static PaneControl operation through the installed platform, the channel and the hub,
// then compares what pluginSide recorded with the table.
TEST_F(ClientTest, EachOperationSendsItsMethodAndExactArguments) {
  struct Case {
    const char* name;
    // A function and not a ready task, so the operation starts inside its own loop iteration,
    // after calls has been cleared.
    std::function<QCoro::Task<>()> run;
    std::string method;
    EncodableValue arguments;
  };
  // The rows also pin the defaults: setBackgroundTransparency() without an argument sends true,
  // while setTitleBarVisibility() sends false. An empty value stands for operations that send no
  // arguments.
  const std::vector<Case> cases = {
      {"moveWindowToCenter", [] { return PaneControl::moveWindowToCenter(); }, "moveWindowToCenter", {}},
      {"setFullScreen", [] { return PaneControl::setFullScreen(); }, "setFullScreen", {}},
      {"exitFullScreen", [] { return PaneControl::exitFullScreen(); }, "exitFullScreen", {}},
      {"moveToScreen", [] { return PaneControl::moveToScreen(1); }, "moveToScreen",
       EncodableMap{{"screenIndex", int32_t{1}}}},
      {"setWindowLevelToHigh(false)", [] { return PaneControl::setWindowLevelToHigh(false); },
       "setWindowLevelToHigh", EncodableMap{{"isHigh", false}}},
      {"setWindowLevelToHigh(true)", [] { return PaneControl::setWindowLevelToHigh(true); },
       "setWindowLevelToHigh", EncodableMap{{"isHigh", true}}},
      {"setBackgroundTransparency", [] { return PaneControl::setBackgroundTransparency(); },
       "setBackgroundTransparency", EncodableMap{{"transparent", true}}},
      {"setTitleBarVisibility", [] { return PaneControl::setTitleBarVisibility(); }, "setTitleBarVisibility",
       EncodableMap{{"visible", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the size check below would count the calls of earlier rows too.
    calls.clear();
    test::runTask(c.run());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, c.method);
    EXPECT_EQ(calls[0].arguments, c.arguments) << channel::describe(calls[0].arguments);
  }
}

TEST_F(ClientTest, HasDualScreenIsTheRepliedBoolean) {
  for (bool answer : {true, false}) {
    reply = MethodResult::success(answer);
    EXPECT_EQ(test::runTask(PaneControl::hasDualScreen()), answer);
  }
  // A success that carries no value is not read as false: with no boolean to return, the task
  // fails with an exception.
  reply = MethodResult::success(EncodableValue());
  EXPECT_THROW(test::runTask(PaneControl::hasDualScreen()), PlatformException);
}

// Two failures that callers can tell apart: an error reply keeps its code and message in a
// PlatformException, and a channel nobody handles gives a MissingPluginException.
TEST_F(ClientTest, PluginErrorsAndMissingHandlersFailTheTask) {
  reply = MethodResult::error("NO_WINDOW", "No window to exit full screen.");
  try {
    test::runTask(PaneControl::setFullScreen());
    FAIL() << "no exception";
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), "NO_WINDOW");
    EXPECT_EQ(e.message(), "No window to exit full screen.");
  }
  // An empty handler takes the plug-in side off the channel, so the next call finds nobody to
  // answer it.
  pluginSide.setMethodCallHandler({});
  EXPECT_THROW(test::runTask(PaneControl::moveToScreen(0)), MissingPluginException);
}

// Handlers stack up, and the handle names the one to remove. The first message reaches only
// dialog; once dialogHandle is removed, the second reaches only screen, without screen being
// installed again.
TEST_F(ClientTest, RemovingTheNewestDisplayChangeHandlerPutsTheOneBeforeItBack) {
  std::vector<std::string> screen;
  std::vector<std::string> dialog;
  const int screenHandle =
      PaneControl::setDisplayChangeHandler([&](const std::string& m) { screen.push_back(m); });
  const int dialogHandle =
      PaneControl::setDisplayChangeHandler([&](const std::string& m) { dialog.push_back(m); });
  pluginSide.invokeMethod("onDisplayChange");
  PaneControl::removeHandler(dialogHandle);
  pluginSide.invokeMethod("changeScreenResolution");
  EXPECT_EQ(dialog, std::vector<std::string>{"onDisplayChange"});
  EXPECT_EQ(screen, std::vector<std::string>{"changeScreenResolution"});

  // A handle already gone, or the last one going, leaves nothing stale behind.
  PaneControl::removeHandler(dialogHandle);
  // With the last handler gone the client answers notImplemented, which shows that it no longer
  // listens, rather than swallowing the message.
  PaneControl::removeHandler(screenHandle);
  std::optional<MethodResult> after;
  pluginSide.invokeMethod("onDisplayChange").then([&](MethodResult r) { after = std::move(r); });
  // The reply must have arrived by now, as no event loop turn runs between the call and this
  // check. The assertion also guards the dereference below.
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->kind, MethodResult::Kind::notImplemented);
  EXPECT_EQ(screen.size(), 1u);
}

// Only the newest handler hears a message; the older one is kept but not called. Removal without a
// handle drops both, so the older one does not come back as it does when a single handle is
// removed.
TEST_F(ClientTest, DisplayChangeHandlerLastInstalledWinsAndRemovalLeavesNone) {
  std::vector<std::string> first;
  std::vector<std::string> second;
  PaneControl::setDisplayChangeHandler([&](const std::string& m) { first.push_back(m); });
  PaneControl::setDisplayChangeHandler([&](const std::string& m) { second.push_back(m); });

  std::vector<MethodResult> replies;
  // The third name is not a display change: it must be answered notImplemented and must not reach
  // the handler, so second holds two entries for three calls.
  for (const char* method : {"onDisplayChange", "changeScreenResolution", "somethingElse"}) {
    pluginSide.invokeMethod(method).then([&](MethodResult r) { replies.push_back(std::move(r)); });
  }
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (std::vector<std::string>{"onDisplayChange", "changeScreenResolution"}));
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_TRUE(replies[0].isSuccess());
  EXPECT_EQ(replies[2].kind, MethodResult::Kind::notImplemented);

  // The handlers hold references to local vectors, so they must be gone before the test returns.
  PaneControl::removeHandler();
  std::optional<MethodResult> after;
  pluginSide.invokeMethod("onDisplayChange").then([&](MethodResult r) { after = std::move(r); });
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->kind, MethodResult::Kind::notImplemented);
  EXPECT_EQ(second.size(), 2u);
}

// The null is refused when it is installed, not at the first operation that would use it.
TEST(PaneControlPlatformTest, RejectsANullInstance) {
  EXPECT_THROW(PaneControlPlatform::setInstance(nullptr), std::invalid_argument);
}

// FrameService with a recording sink: what goes to the window, and when.
class FrameServiceTest : public ::testing::Test {
 protected:
  FrameService service{[this](const std::vector<QRect>& rects) { sent.push_back(rects); }};
  // The scheduler is shared by the whole process, so it is cleared before and after each test; a
  // callback left by another test would otherwise run here.
  FrameScheduler& scheduler = FrameScheduler::instance();
  std::vector<std::vector<QRect>> sent;

  void SetUp() override { scheduler.clear(); }
  void TearDown() override { scheduler.clear(); }
  // The service puts off its sending to the event loop; one pass lets a pending send reach the
  // sink.
  void spin() { QCoreApplication::processEvents(); }
};

// Updates are collected per id and compared with the last list sent, so several changes in a turn
// cost one send, and a turn that ends where it began costs none.
TEST_F(FrameServiceTest, SendsTheRectanglesOncePerTurnAndOnlyWhenTheyChanged) {
  if (!FrameService::feedsInputRegion()) GTEST_SKIP() << "this platform records no regions";
  // Id 2 is updated twice before the turn ends and only its last position, x = 11, is sent. The
  // list is ordered by id, so id 1 comes first although it was added later.
  service.update(2, {10, 20}, {30, 40});
  service.update(1, {0, 0}, {5, 5});
  service.update(2, {11, 20}, {30, 40});
  spin();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::vector<QRect>{QRect(0, 0, 5, 5), QRect(11, 20, 30, 40)}));

  service.update(1, {0, 0}, {5, 5});  // same as before: nothing to tell
  spin();
  EXPECT_EQ(sent.size(), 1u);

  service.update(3, {100, 100}, {1, 1});
  service.remove(3);  // back to what the window has, within one turn
  spin();
  EXPECT_EQ(sent.size(), 1u);

  // Two removals in one turn make one send, an empty list. It has to be sent, or the window would
  // keep the old rectangles.
  service.remove(1);
  service.remove(2);
  spin();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(sent[1].empty());
}

// Follows a wrapper through its life: build() only queues a measurement, the end of the frame runs
// it, and the result is stored in the service under the wrapper's id.
TEST_F(FrameServiceTest, WrapperMeasuresAtTheEndOfTheFrameAndIsForgottenWhenGone) {
  if (!FrameService::feedsInputRegion()) GTEST_SKIP() << "this platform records no regions";
  std::optional<QRect> where = QRect(50, 60, 70, 80);
  int measured = 0;
  auto wrapper = std::make_unique<FrameCollectorWrapper>(
      [&]() {
        ++measured;
        return where;
      },
      scheduler, service);
  auto other =
      std::make_unique<FrameCollectorWrapper>([] { return std::optional<QRect>(); }, scheduler, service);
  // The service keeps one rectangle per id, so equal ids would make two wrappers overwrite each
  // other.
  EXPECT_NE(wrapper->id(), other->id());

  wrapper->build();
  wrapper->build();  // two builds, one frame: one measurement
  EXPECT_EQ(measured, 0);
  EXPECT_TRUE(service.rects().empty());
  scheduler.runPostFrameCallbacks();
  EXPECT_EQ(measured, 1);
  EXPECT_EQ(service.rects(), (std::vector<QRect>{QRect(50, 60, 70, 80)}));

  where.reset();  // off screen now
  // A measurement that yields no rectangle removes the one stored earlier; it does not leave the
  // old value standing.
  wrapper->build();
  scheduler.runPostFrameCallbacks();
  EXPECT_TRUE(service.rects().empty());

  where = QRect(1, 2, 3, 4);
  wrapper->build();
  scheduler.runPostFrameCallbacks();
  EXPECT_EQ(service.rects().size(), 1u);
  // Destruction takes the rectangle out at once, without waiting for another frame.
  wrapper.reset();
  EXPECT_TRUE(service.rects().empty());

  other->build();
  other.reset();  // gone before its frame ended: the queued measurement must not run
  scheduler.runPostFrameCallbacks();
  EXPECT_TRUE(service.rects().empty());
}

}  // namespace
}  // namespace fluzz
