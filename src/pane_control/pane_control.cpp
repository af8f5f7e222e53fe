/*
 * Routes calls from the plug-in to handlers kept in process-wide statics. The channel holds one
 * closure that captures nothing and looks the handlers up at each call, so installing or removing
 * one takes effect on the next call. Full-screen reports go to a separate single handler.
 */
#include "pane_control/pane_control.h"

#include <functional>
#include <utility>
#include <vector>

namespace fluzz {

using channel::EncodableValue;
using channel::MethodCall;
using channel::MethodChannel;
using channel::MethodResult;

namespace {
std::function<void(bool)>& fullScreenAppHandler() {
  static std::function<void(bool)> handler;
  return handler;
}

// Installed handlers, oldest first; the newest answers.
std::vector<std::pair<int, PaneControl::DisplayChangeHandler>>& handlers() {
  static std::vector<std::pair<int, PaneControl::DisplayChangeHandler>> installed;
  return installed;
}
}  // namespace

int PaneControl::setDisplayChangeHandler(DisplayChangeHandler onChange) {
  // An empty function removes all display-change handlers and returns 0, which no installed
  // handler has, as handles start at 1.
  if (!onChange) {
    removeHandler();
    return 0;
  }
  static int lastHandle = 0;
  const int handle = ++lastHandle;
  handlers().emplace_back(handle, std::move(onChange));
  getMethodChannel().setMethodCallHandler([](const MethodCall& call, MethodChannel::Result result) {
    if (call.method == "onFullScreenApp" && fullScreenAppHandler()) {
      // Stays null when the argument is missing or not a bool; the call is then answered with
      // success but not reported.
      const bool* fullScreen = nullptr;
      if (const auto* args = call.arguments.getIf<channel::EncodableMap>()) {
        for (const auto& [key, value] : *args)
          if (key == EncodableValue("fullScreen")) fullScreen = value.getIf<bool>();
      }
      result(MethodResult::success(EncodableValue()));
      if (fullScreen) {
        // Runs a copy, so the handler may replace or clear itself.
        const auto onFullScreenApp = fullScreenAppHandler();
        onFullScreenApp(*fullScreen);
      }
      return;
    }
    if (handlers().empty() || (call.method != "onDisplayChange" && call.method != "changeScreenResolution")) {
      result(MethodResult::notImplemented());
      return;
    }
    // Answer first: the handler may replace itself while it runs. A copy runs, for the same
    // reason.
    result(MethodResult::success(EncodableValue()));
    const DisplayChangeHandler onChange = handlers().back().second;
    onChange(call.method);
  });
  return handle;
}

// Removing an older handler leaves the newest in force, and an unknown handle removes nothing.
// Once the list is empty the channel's closure goes too, which also stops full-screen reports.
void PaneControl::removeHandler(int handle) {
  auto& installed = handlers();
  std::erase_if(installed, [handle](const auto& entry) { return entry.first == handle; });
  if (installed.empty()) getMethodChannel().setMethodCallHandler({});
}

void PaneControl::setFullScreenAppHandler(std::function<void(bool fullScreen)> onFullScreenApp) {
  fullScreenAppHandler() = std::move(onFullScreenApp);
}

// The full-screen handler stays stored and works again once a display-change handler is installed.
void PaneControl::removeHandler() {
  handlers().clear();
  getMethodChannel().setMethodCallHandler({});
}

}  // namespace fluzz
