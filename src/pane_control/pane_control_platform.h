#pragma once

#include <qcoro/qcorotask.h>
#include <memory>

#include "channel/method_channel.h"

namespace fluzz {

// The platform interface behind PaneControl. Implementations derive from it and pass the
// verification token to its constructor; `setInstance` accepts nothing else, so every instance
// shares this contract. Operations complete with the plug-in's reply and fail with
// PlatformException or MissingPluginException.
class PaneControlPlatform {
 public:
  virtual ~PaneControlPlatform() = default;
  PaneControlPlatform(const PaneControlPlatform&) = delete;
  PaneControlPlatform& operator=(const PaneControlPlatform&) = delete;

  // The default instance, made at first use: a MethodChannelPaneControl on the application's
  // messenger. It lives to the end of the process unless replaced.
  static PaneControlPlatform& instance();
  // Throws std::invalid_argument for a null instance or one made without the token.
  static void setInstance(std::shared_ptr<PaneControlPlatform> instance);

  virtual QCoro::Task<bool> hasDualScreen() = 0;
  virtual QCoro::Task<> moveWindowToCenter() = 0;
  virtual QCoro::Task<> setFullScreen() = 0;
  virtual QCoro::Task<> exitFullScreen() = 0;
  virtual QCoro::Task<> moveToScreen(int screenIndex) = 0;
  virtual QCoro::Task<> setWindowLevelToHigh(bool isHigh) = 0;
  virtual QCoro::Task<> setBackgroundTransparency() = 0;
  virtual QCoro::Task<> setTitleBarVisibility() = 0;
  // Asks the plug-in to report full-screen applications ("onFullScreenApp") or to stop; answers
  // whether it can. Platforms without the report answer false.
  virtual QCoro::Task<bool> watchFullScreenApps(bool) { co_return false; }
  // The channel, for installing the handler of calls from the plug-in.
  virtual channel::MethodChannel& getMethodChannel() = 0;

 protected:
  struct Token {
    explicit Token() = default;
  };
  static const Token& verificationToken();
  explicit PaneControlPlatform(const Token& token) : _token(&token) {}

 private:
  const Token* _token;
};

}  // namespace fluzz
