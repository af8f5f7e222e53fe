#pragma once

#include <functional>
#include <string>

#include "pane_control/pane_control_platform.h"

namespace fluzz {

// How the screens shape the host window: each operation sends one call on the "pane_control"
// channel through the current PaneControlPlatform and completes with the plug-in's reply
// (errors are thrown from the awaited task).
class PaneControl {
 public:
  PaneControl() = delete;

  static QCoro::Task<bool> hasDualScreen() { return platform().hasDualScreen(); }
  static QCoro::Task<> moveWindowToCenter() { return platform().moveWindowToCenter(); }
  static QCoro::Task<> setFullScreen() { return platform().setFullScreen(); }
  static QCoro::Task<> exitFullScreen() { return platform().exitFullScreen(); }
  static QCoro::Task<> moveToScreen(int screenIndex) { return platform().moveToScreen(screenIndex); }
  static QCoro::Task<> setWindowLevelToHigh(bool isHigh) { return platform().setWindowLevelToHigh(isHigh); }
  // Always asks for a transparent background.
  static QCoro::Task<> setBackgroundTransparency() { return platform().setBackgroundTransparency(); }
  // Always hides the title bar.
  static QCoro::Task<> setTitleBarVisibility() { return platform().setTitleBarVisibility(); }
  static QCoro::Task<bool> watchFullScreenApps(bool enabled) {
    return platform().watchFullScreenApps(enabled);
  }
  static channel::MethodChannel& getMethodChannel() { return platform().getMethodChannel(); }

  // Installs the handler of calls from the plug-in; the last installed is the one in force.
  // `onChange` runs with the method name for "onDisplayChange" and "changeScreenResolution";
  // other calls are answered as not implemented. Answers a handle for removing it again.
  using DisplayChangeHandler = std::function<void(const std::string& method)>;
  static int setDisplayChangeHandler(DisplayChangeHandler onChange);
  // Removes the handler installed under `handle`; the one installed before it is in force
  // again (a dialog's model going does not leave the screen below it deaf to display changes).
  static void removeHandler(int handle);
  // Removes every handler.
  static void removeHandler();
  // Receives "onFullScreenApp" reports (whether a full-screen application is in front) while a
  // display-change handler is installed; an empty function stops it.
  static void setFullScreenAppHandler(std::function<void(bool fullScreen)> onFullScreenApp);

 private:
  static PaneControlPlatform& platform() { return PaneControlPlatform::instance(); }
};

}  // namespace fluzz
