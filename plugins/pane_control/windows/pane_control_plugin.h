#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "channel/method_channel.h"

namespace pane_control {

// The Win32 back end of the "pane_control" channel: shapes the top-level window titled "fluzz"
// (looked up again for every call, so a window that is gone or renamed gets "NO_WINDOW").
// Display changes are reported by the window procedure the library installs on that window,
// not by this object. Runs on the window's thread; owned by the host's registrar once
// registered.
class PaneControlPlugin {
 public:
  using Result = fluzz::channel::MethodChannel::Result;

  PaneControlPlugin() = default;
  PaneControlPlugin(const PaneControlPlugin&) = delete;
  PaneControlPlugin& operator=(const PaneControlPlugin&) = delete;

  void handleMethodCall(const fluzz::channel::MethodCall& call, const Result& result);

  static HWND findWindow();

 private:
  using Args = fluzz::channel::EncodableValue;

  void setWindowSize(const Args& args, const Result& result);
  void moveWindowToPoint(const Args& args, const Result& result);
  void moveWindowToCenter(const Result& result);
  void setFullScreen(const Result& result);
  void exitFullScreen(const Result& result);
  void setTitleBarVisibility(const Args& args, const Result& result);
  void setWindowLevelToHigh(const Args& args, const Result& result);
  void setBackgroundTransparency(const Args& args, const Result& result);
  void moveToScreen(const Args& args, const Result& result);
  void hasDualScreen(const Result& result);

  // The size the window takes when it leaves full screen or moves to another monitor while not
  // full screen, in physical pixels; no call changes it.
  int32_t _width = 800;
  int32_t _height = 700;
  bool _fullScreen = false;
};

// The desktop's monitors in the order EnumDisplayMonitors reports them.
std::vector<MONITORINFOEXW> monitorList();

// The index in monitorList() of the monitor nearest to the window (matched by device name), 0
// when none matches; computing it prints "Current Monitor Index: <i>".
int currentMonitorIndex(HWND window);

}  // namespace pane_control
