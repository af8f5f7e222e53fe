#include <gtest/gtest.h>

#include <coroutine>
#include <utility>
#include <vector>

#include "channel/method_channel.h"
#include "channel/plugin_host.h"

using namespace fluzz::channel;

namespace {

// A minimal eager coroutine so tests can `co_await` replies without an event loop.
struct Detached {
  struct promise_type {
    Detached get_return_object() { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
};

Detached awaitInto(PendingResult pending, std::optional<MethodResult>& out) {
  out = co_await pending;
}

// A plug-in written against the bare C ABI that keeps the reply handle of every message on
// "keep", so a test can answer late, twice, or after the host has gone.
struct HandleKeeper {
  const FluzzRegistrarApi* api = nullptr;
  std::vector<FluzzReplyHandle*> handles;
};
HandleKeeper* keeper = nullptr;  // registerStatic takes a bare function: set before registering

void registerHandleKeeper(FluzzPluginRegistrarRef registrar) {
  keeper->api = registrar->api;
  registrar->api->setMessageHandler(
      registrar, "keep",
      [](const char*, const uint8_t*, size_t, FluzzReplyHandle* reply, void* userData) {
        static_cast<HandleKeeper*>(userData)->handles.push_back(reply);
      },
      keeper);
}

}  // namespace

TEST(MethodChannel, CallsReachTheOtherSideAndTheLastHandlerWins) {
  MessengerHub hub;
  MethodChannel app(hub.app(), "pane_control");
  MethodChannel platform(hub.platform(), "pane_control");

  // Nobody listens yet: the reply is "not implemented".
  std::optional<MethodResult> r;
  awaitInto(app.invokeMethod("hasDualScreen"), r);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, MethodResult::Kind::notImplemented);

  platform.setMethodCallHandler([](const MethodCall&, MethodChannel::Result result) {
    result(MethodResult::success(EncodableValue("first")));
  });
  platform.setMethodCallHandler([](const MethodCall& call, MethodChannel::Result result) {
    if (call.method == "hasDualScreen") {
      result(MethodResult::success(EncodableValue(true)));
    } else {
      result(MethodResult::notImplemented());
    }
  });
  awaitInto(app.invokeMethod("hasDualScreen"), r);
  ASSERT_TRUE(r && r->isSuccess());
  EXPECT_EQ(r->value, EncodableValue(true));
  awaitInto(app.invokeMethod("other"), r);
  EXPECT_EQ(r->kind, MethodResult::Kind::notImplemented);
}

TEST(MethodChannel, ReplyArrivingLaterResumesTheWaiter) {
  MessengerHub hub;
  MethodChannel app(hub.app(), "c");
  MethodChannel platform(hub.platform(), "c");
  MethodChannel::Result later;
  platform.setMethodCallHandler([&](const MethodCall&, MethodChannel::Result result) { later = result; });

  std::optional<MethodResult> r;
  awaitInto(app.invokeMethod("slow"), r);
  EXPECT_FALSE(r);
  later(MethodResult::error("E", std::string("m")));
  later(MethodResult::success({}));  // a second answer is ignored
  ASSERT_TRUE(r);
  EXPECT_EQ(r->errorCode, "E");
}

TEST(MethodChannel, GarbageCallsAreAnsweredWithAnError) {
  MessengerHub hub;
  MethodChannel platform(hub.platform(), "c");
  bool reached = false;
  platform.setMethodCallHandler([&](const MethodCall&, MethodChannel::Result r) {
    reached = true;
    r(MethodResult::success({}));
  });
  Bytes answer;
  hub.app().send("c", Bytes{7, 50, 'x'}, [&](const Bytes& reply) { answer = reply; });
  EXPECT_FALSE(reached);
  MethodResult decoded = StandardCodec::decodeEnvelope(answer.data(), answer.size());
  EXPECT_EQ(decoded.errorCode, "malformed_call");
}

TEST(PluginHost, LoadsAPluginLibraryAndTalksToIt) {
  MessengerHub hub;
  std::vector<std::string> log;
  {
    PluginHost host(hub.platform(), [&](const std::string& line) { log.push_back(line); });
    ASSERT_TRUE(host.loadPlugin(FLUZZ_BIN_DIR, "libfluzz_test_echo_plugin.so",
                                "TestEchoPluginCApiRegisterWithRegistrar"));

    MethodChannel app(hub.app(), "test_echo");
    EncodableValue args = EncodableMap{{EncodableValue("n"), EncodableValue(int64_t(1) << 40)}};
    std::optional<MethodResult> r;
    awaitInto(app.invokeMethod("echo", args), r);
    ASSERT_TRUE(r && r->isSuccess());
    EXPECT_EQ(r->value, args);

    awaitInto(app.invokeMethod("fail", EncodableValue("why")), r);
    EXPECT_EQ(r->errorCode, "E_TEST");
    EXPECT_EQ(r->errorMessage, "failed on purpose");
    EXPECT_EQ(r->value, EncodableValue("why"));

    // The plug-in calls back into the application over the same channel.
    app.setMethodCallHandler([](const MethodCall& call, MethodChannel::Result result) {
      result(MethodResult::success(EncodableValue("pong:" + call.method)));
    });
    awaitInto(app.invokeMethod("notify"), r);
    ASSERT_TRUE(r && r->isSuccess());
    EXPECT_EQ(r->value, EncodableValue("pong:onPing"));

    // Missing libraries and entry points are logged and skipped.
    EXPECT_FALSE(host.loadPlugin(FLUZZ_BIN_DIR, "libno_such_plugin.so", "X"));
    EXPECT_FALSE(host.loadPlugin(FLUZZ_BIN_DIR, "libfluzz_test_echo_plugin.so", "NoSuchEntryPoint"));
  }
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("libno_such_plugin.so not loaded"), std::string::npos);
  EXPECT_NE(log[1].find("no entry point NoSuchEntryPoint"), std::string::npos);
}

TEST(PluginHost, AReplyHandleAnswersItsMessageOnceAndNeverAnother) {
  MessengerHub hub;
  HandleKeeper plugin;
  keeper = &plugin;
  std::vector<std::pair<int, Bytes>> answers;  // (message number, reply)
  // No allocation between answering a handle and the next message, so that a freed handle's
  // memory is free to be taken by the next one (as it would be in a busy host).
  answers.reserve(8);
  const auto sendNumbered = [&](int n) {
    hub.app().send("keep", Bytes{static_cast<uint8_t>(n)},
                   [&answers, n](const Bytes& reply) { answers.emplace_back(n, reply); });
  };
  const auto reply = [&](size_t handle, uint8_t byte) {
    const Bytes bytes{byte};
    plugin.api->sendReply(plugin.handles.at(handle), bytes.data(), bytes.size());
  };
  {
    PluginHost host(hub.platform());
    host.registerStatic(registerHandleKeeper);

    sendNumbered(1);
    reply(0, 10);
    // The first handle is answered; a new message arrives, and the plug-in answers the old
    // handle again. That stale answer must not reach the new message, whatever the new handle is.
    sendNumbered(2);
    reply(0, 99);
    reply(1, 20);
    reply(1, 98);
    sendNumbered(3);  // left unanswered: the host drops it when it goes
    ASSERT_EQ(plugin.handles.size(), 3u);
  }
  // Answering after the host has gone is ignored too.
  reply(2, 97);
  reply(0, 96);
  const std::vector<std::pair<int, Bytes>> expected = {{1, Bytes{10}}, {2, Bytes{20}}};
  EXPECT_EQ(answers, expected);
  keeper = nullptr;
}
