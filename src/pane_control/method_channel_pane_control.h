#pragma once

#include "channel/method_channel.h"
#include "pane_control/pane_control_platform.h"

namespace fluzz {

// PaneControlPlatform over the method channel "pane_control" (standard method codec). The one
// channel object serves both the calls out and the handler of calls from the plug-in.
class MethodChannelPaneControl : public PaneControlPlatform {
 public:
  // On the application's side of the process messenger hub.
  MethodChannelPaneControl();
  // On any messenger that outlives this object (tests, a second host).
  explicit MethodChannelPaneControl(channel::BinaryMessenger& messenger);

  QCoro::Task<bool> hasDualScreen() override;
  QCoro::Task<bool> watchFullScreenApps(bool enabled) override;
  QCoro::Task<> moveWindowToCenter() override;
  QCoro::Task<> setFullScreen() override;
  QCoro::Task<> exitFullScreen() override;
  QCoro::Task<> moveToScreen(int screenIndex) override;
  QCoro::Task<> setWindowLevelToHigh(bool isHigh) override;
  QCoro::Task<> setBackgroundTransparency() override;
  QCoro::Task<> setTitleBarVisibility() override;
  channel::MethodChannel& getMethodChannel() override { return _channel; }

 private:
  // Sends one call and returns the success value; errors and missing handlers are thrown.
  QCoro::Task<channel::EncodableValue> call(std::string method, channel::EncodableValue arguments);
  QCoro::Task<> callIgnoringValue(std::string method, channel::EncodableValue arguments);
  QCoro::Task<bool> callForBool(std::string method);

  channel::MethodChannel _channel;
};

}  // namespace fluzz
