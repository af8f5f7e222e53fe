#include "pane_control/pane_control.h"

namespace fluzz {

using channel::EncodableValue;
using channel::MethodCall;
using channel::MethodChannel;
using channel::MethodResult;

void PaneControl::setDisplayChangeHandler(DisplayChangeHandler onChange) {
  if (!onChange) {
    removeHandler();
    return;
  }
  getMethodChannel().setMethodCallHandler(
      [onChange = std::move(onChange)](const MethodCall& call, MethodChannel::Result result) {
        if (call.method != "onDisplayChange" && call.method != "changeScreenResolution") {
          result(MethodResult::notImplemented());
          return;
        }
        // Answer first: the handler may replace itself while it runs.
        result(MethodResult::success(EncodableValue()));
        onChange(call.method);
      });
}

void PaneControl::removeHandler() {
  getMethodChannel().setMethodCallHandler({});
}

}  // namespace fluzz
