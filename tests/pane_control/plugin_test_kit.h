#pragma once

// Shared by the window-control plug-in's tests on X11 and on Wayland: waiting on the event loop
// for the window system, and calling the plug-in over its channel as the app does.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <optional>
#include <string>

#include "channel/binary_messenger.h"
#include "channel/method_channel.h"

namespace fluzz::test {

// Runs the event loop until `done` answers true or `ms` milliseconds pass; answers `done`.
inline bool waitFor(const std::function<bool()>& done, int ms = 2000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Calls `method` on the "pane_control" channel of `hub`; the plug-in, loaded into this thread,
// answers before the call returns (an unanswered call is a test failure).
inline channel::MethodResult callPaneControl(channel::MessengerHub& hub, const std::string& method,
                                             channel::EncodableValue arguments = {}) {
  std::optional<channel::MethodResult> reply;
  channel::MethodChannel(hub.app(), "pane_control")
      .invokeMethod(method, arguments)
      .then([&](channel::MethodResult r) { reply = std::move(r); });
  EXPECT_TRUE(reply.has_value()) << method << " was not answered";
  return reply ? *reply : channel::MethodResult::error("unanswered");
}

}  // namespace fluzz::test
