/*
 * Turns each window operation into one method call on the channel and its reply into a value or an
 * exception. The public methods choose a name and arguments, then go through callIgnoringValue or
 * callForBool, except watchFullScreenApps, which uses call directly because it needs both
 * arguments and a bool. The reply is unwrapped in one place, so failures look the same for every
 * operation.
 */
#include "pane_control/method_channel_pane_control.h"

#include "pane_control/app_messenger.h"
#include "pane_control/platform_exception.h"

namespace fluzz {

using channel::EncodableMap;
using channel::EncodableValue;
using channel::MethodResult;

MethodChannelPaneControl::MethodChannelPaneControl() : MethodChannelPaneControl(appMessengerHub().app()) {}

// The token passed to the base is what lets setInstance accept this object.
MethodChannelPaneControl::MethodChannelPaneControl(channel::BinaryMessenger& messenger)
    : PaneControlPlatform(verificationToken()), _channel(messenger, "pane_control") {}

// Outside the coroutines on purpose: GCC 12 mis-compiles string literals in coroutine bodies
// ("array used as initializer"), so texts are built in plain functions.
namespace {

// Takes the reply by value so that the success value can be moved out. An error keeps the
// plug-in's code and message; notImplemented leaves the switch and reaches the throw below.
EncodableValue unwrap(MethodResult reply, const std::string& method, const std::string& channelName) {
  switch (reply.kind) {
    case MethodResult::Kind::success:
      return std::move(reply.value);
    case MethodResult::Kind::error:
      throw PlatformException(reply.errorCode, reply.errorMessage);
    case MethodResult::Kind::notImplemented:
      break;
  }
  throw MissingPluginException("No implementation found for method " + method + " on channel " + channelName);
}

// Accepts nothing but a bool: a null or integer reply throws rather than counting as false.
bool asBool(const EncodableValue& reply, const std::string& method) {
  if (const bool* value = reply.getIf<bool>()) return *value;
  throw PlatformException("UNEXPECTED_REPLY", method + " answered " + channel::describe(reply));
}

}  // namespace

// The parameters are taken by value so that the coroutine owns them while it is suspended; the
// method name is needed again after the reply to word an error.
QCoro::Task<EncodableValue> MethodChannelPaneControl::call(std::string method, EncodableValue arguments) {
  MethodResult reply = co_await _channel.invokeMethod(method, arguments);
  co_return unwrap(std::move(reply), method, _channel.name());
}

// Drops the value but still awaits the call, so a failure reaches the caller.
QCoro::Task<> MethodChannelPaneControl::callIgnoringValue(std::string method, EncodableValue arguments) {
  co_await call(std::move(method), std::move(arguments));
}

QCoro::Task<bool> MethodChannelPaneControl::callForBool(std::string method) {
  // The name is copied, not moved, because asBool still needs it afterwards.
  EncodableValue reply = co_await call(method, EncodableValue());
  co_return asBool(reply, method);
}

QCoro::Task<bool> MethodChannelPaneControl::hasDualScreen() {
  return callForBool("hasDualScreen");
}

QCoro::Task<bool> MethodChannelPaneControl::watchFullScreenApps(bool enabled) {
  const std::string method = "watchFullScreenApps";
  EncodableValue arguments = EncodableMap{{"enabled", enabled}};
  QCoro::Task<EncodableValue> request = call(method, std::move(arguments));
  EncodableValue reply = co_await std::move(request);
  co_return asBool(reply, method);
}

// Not a coroutine itself: it hands on the task of the helper, which owns its own copies of the
// arguments.
QCoro::Task<> MethodChannelPaneControl::moveWindowToCenter() {
  return callIgnoringValue("moveWindowToCenter", {});
}

QCoro::Task<> MethodChannelPaneControl::setFullScreen() {
  return callIgnoringValue("setFullScreen", {});
}

QCoro::Task<> MethodChannelPaneControl::exitFullScreen() {
  return callIgnoringValue("exitFullScreen", {});
}

QCoro::Task<> MethodChannelPaneControl::moveToScreen(int screenIndex) {
  return callIgnoringValue("moveToScreen", EncodableMap{{"screenIndex", static_cast<int32_t>(screenIndex)}});
}

QCoro::Task<> MethodChannelPaneControl::setWindowLevelToHigh(bool isHigh) {
  return callIgnoringValue("setWindowLevelToHigh", EncodableMap{{"isHigh", isHigh}});
}

QCoro::Task<> MethodChannelPaneControl::setBackgroundTransparency() {
  return callIgnoringValue("setBackgroundTransparency", EncodableMap{{"transparent", true}});
}

QCoro::Task<> MethodChannelPaneControl::setTitleBarVisibility() {
  return callIgnoringValue("setTitleBarVisibility", EncodableMap{{"visible", false}});
}

}  // namespace fluzz
