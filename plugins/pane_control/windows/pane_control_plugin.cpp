#include "pane_control_plugin.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "../common/call_arguments.h"
#include "channel/plugin_registrar.h"
#include "channel/registrar_messenger.h"
#include "platform_version.h"

namespace pane_control {

using fluzz::channel::EncodableValue;
using fluzz::channel::MethodCall;
using fluzz::channel::MethodChannel;
using fluzz::channel::MethodResult;

namespace {

constexpr const char* kWindowTitle = "fluzz";
constexpr const char* kChannelName = "pane_control";
// The caption and the sizing border: what "title bar" means for the window's style.
constexpr LONG kTitleBarStyle = WS_CAPTION | WS_THICKFRAME;

LRESULT CALLBACK paneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What outlives a single registration: the channel (a later registration replaces it) and the
// window procedure that was in place before ours. Kept on the heap and never destroyed, so that
// nothing runs against a gone registrar at exit; the registrar's destroy callback empties it.
struct LibraryState {
  FluzzPluginRegistrarRef registrar = nullptr;
  std::unique_ptr<fluzz::channel::RegistrarMessenger> messenger;
  std::unique_ptr<MethodChannel> channel;
  HWND subclassed = nullptr;
  WNDPROC previousProc = nullptr;
};

LibraryState& libraryState() {
  static auto* state = new LibraryState;
  return *state;
}

WNDPROC currentProc(HWND window) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
}

// Routes the window's messages through paneWindowProc. A window already routed through it (a
// second registration) keeps the procedure remembered first: remembering our own would make
// every message call itself.
void subclass(HWND window) {
  LibraryState& state = libraryState();
  if (state.subclassed == window && currentProc(window) == paneWindowProc) return;
  state.previousProc = currentProc(window);
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(paneWindowProc));
  state.subclassed = window;
}

// Puts the earlier window procedure back, so the window never calls into a library the host
// has unloaded. Only while ours is still the installed one: a later subclasser has chained to
// us and would otherwise be cut off.
void unsubclass() {
  LibraryState& state = libraryState();
  if (state.subclassed && IsWindow(state.subclassed) && currentProc(state.subclassed) == paneWindowProc) {
    SetWindowLongPtrW(state.subclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state.previousProc));
    state.subclassed = nullptr;
    state.previousProc = nullptr;
  }
}

LRESULT CALLBACK paneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LibraryState& state = libraryState();
  WNDPROC previous = state.previousProc;
  if (message == WM_DISPLAYCHANGE && state.channel) {
    // Nobody waits for the answer; an unanswered notification is simply dropped.
    state.channel->invokeMethod("onDisplayChange", EncodableValue());
  }
  if (message == WM_NCDESTROY && currentProc(window) == paneWindowProc) {
    // The window is going away: leave it with the procedure it came with.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    state.subclassed = nullptr;
    state.previousProc = nullptr;
  }
  return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                  : DefWindowProcW(window, message, wParam, lParam);
}

MethodResult noWindow(std::optional<std::string> message = std::nullopt) {
  return MethodResult::error("NO_WINDOW", std::move(message));
}

BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) reinterpret_cast<std::vector<MONITORINFOEXW>*>(data)->push_back(info);
  return TRUE;
}

int width(const RECT& r) {
  return r.right - r.left;
}
int height(const RECT& r) {
  return r.bottom - r.top;
}

int clampToInt(long long v) {
  return static_cast<int>(
      std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void resize(HWND window, int32_t w, int32_t h) {
  SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOMOVE);
}

void moveTo(HWND window, int x, int y) {
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

}  // namespace

std::vector<MONITORINFOEXW> monitorList() {
  std::vector<MONITORINFOEXW> monitors;
  EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

int currentMonitorIndex(HWND window) {
  MONITORINFOEXW nearest{};
  nearest.cbSize = sizeof(nearest);
  int index = 0;
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &nearest)) {
    const std::vector<MONITORINFOEXW> monitors = monitorList();
    for (size_t i = 0; i < monitors.size(); ++i) {
      if (lstrcmpW(monitors[i].szDevice, nearest.szDevice) == 0) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  std::cout << "Current Monitor Index: " << index << std::endl;
  return index;
}

HWND PaneControlPlugin::findWindow() {
  return FindWindowA(nullptr, kWindowTitle);
}

void PaneControlPlugin::handleMethodCall(const MethodCall& call, const Result& result) {
  const std::string& m = call.method;
  const EncodableValue& args = call.arguments;
  if (m == "getPlatformVersion") {
    result(MethodResult::success(platformVersion()));
  } else if (m == "setWindowSize") {
    setWindowSize(args, result);
  } else if (m == "moveWindowToPoint") {
    moveWindowToPoint(args, result);
  } else if (m == "moveWindowToCenter") {
    moveWindowToCenter(result);
  } else if (m == "setFullScreen") {
    setFullScreen(result);
  } else if (m == "exitFullScreen") {
    exitFullScreen(result);
  } else if (m == "setTitleBarVisibility") {
    setTitleBarVisibility(args, result);
  } else if (m == "setWindowLevelToHigh") {
    setWindowLevelToHigh(args, result);
  } else if (m == "setBackgroundTransparency") {
    setBackgroundTransparency(args, result);
  } else if (m == "moveToScreen") {
    moveToScreen(args, result);
  } else if (m == "hasDualScreen") {
    hasDualScreen(result);
  } else {
    // Includes "setInputRegion": here the colour key makes the window click-through.
    result(MethodResult::notImplemented());
  }
}

void PaneControlPlugin::setWindowSize(const Args& args, const Result& result) {
  CallArguments in(args);
  auto w = in.int32("width");
  auto h = in.int32("height");
  if (in.failed()) return result(in.errorReply());
  if (*w <= 0 || *h <= 0) {
    return result(MethodResult::error(
        kBadArgumentsCode,
        std::string("argument \"") + (*w <= 0 ? "width" : "height") + "\" (int) must be positive"));
  }
  HWND window = findWindow();
  if (!window) return result(noWindow());
  currentMonitorIndex(window);
  resize(window, *w, *h);
  result(MethodResult::success(true));
}

void PaneControlPlugin::moveWindowToPoint(const Args& args, const Result& result) {
  CallArguments in(args);
  auto x = in.real("x");
  auto y = in.real("y");
  if (in.failed()) return result(in.errorReply());
  HWND window = findWindow();
  if (!window) return result(noWindow("No window to move."));
  const int index = currentMonitorIndex(window);
  const std::vector<MONITORINFOEXW> monitors = monitorList();
  if (index < 0 || index >= static_cast<int>(monitors.size())) {
    return result(MethodResult::error("INVALID_MONITOR_INDEX", "The current monitor index is invalid."));
  }
  const RECT& monitor = monitors[index].rcMonitor;
  moveTo(window, clampToInt(monitor.left + static_cast<long long>(std::trunc(*x))),
         clampToInt(monitor.top + static_cast<long long>(std::trunc(*y))));
  result(MethodResult::success(EncodableValue()));
}

void PaneControlPlugin::moveWindowToCenter(const Result& result) {
  HWND window = findWindow();
  if (!window) return result(noWindow());
  const int index = currentMonitorIndex(window);
  const std::vector<MONITORINFOEXW> monitors = monitorList();
  if (index < 0 || index >= static_cast<int>(monitors.size())) {
    return result(MethodResult::error("INVALID_MONITOR_INDEX"));
  }
  const RECT& work = monitors[index].rcWork;
  RECT frame{};
  GetWindowRect(window, &frame);
  moveTo(window, work.left + (width(work) - width(frame)) / 2, work.top + (height(work) - height(frame)) / 2);
  result(MethodResult::success(true));
}

void PaneControlPlugin::setFullScreen(const Result& result) {
  if (_fullScreen) return result(MethodResult::success(EncodableValue()));
  HWND window = findWindow();
  if (!window) return result(noWindow("No window to exit full screen."));
  _fullScreen = true;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) {
    const RECT& m = info.rcMonitor;
    SetWindowPos(window, HWND_TOP, m.left, m.top, width(m), height(m), SWP_FRAMECHANGED);
  }
  result(MethodResult::success(true));
}

void PaneControlPlugin::exitFullScreen(const Result& result) {
  if (!_fullScreen) return result(MethodResult::success(EncodableValue()));
  HWND window = findWindow();
  if (!window) return result(noWindow("No window to exit full screen."));
  _fullScreen = false;
  resize(window, _width, _height);
  moveWindowToCenter(result);
}

void PaneControlPlugin::setTitleBarVisibility(const Args& args, const Result& result) {
  CallArguments in(args);
  auto visible = in.boolean("visible");
  if (in.failed()) return result(in.errorReply());
  HWND window = findWindow();
  if (!window) return result(noWindow());
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  SetWindowLongW(window, GWL_STYLE, *visible ? style | kTitleBarStyle : style & ~kTitleBarStyle);
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  result(MethodResult::success(true));
}

void PaneControlPlugin::setWindowLevelToHigh(const Args& args, const Result& result) {
  CallArguments in(args);
  auto isHigh = in.boolean("isHigh");
  if (in.failed()) return result(in.errorReply());
  HWND window = findWindow();
  if (!window) return result(noWindow());
  SetWindowPos(window, *isHigh ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  result(MethodResult::success(true));
}

void PaneControlPlugin::setBackgroundTransparency(const Args& args, const Result& result) {
  CallArguments in(args);
  auto transparent = in.boolean("transparent");
  if (in.failed()) return result(in.errorReply());
  HWND window = findWindow();
  if (!window) return result(noWindow());
  const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  RECT frame{};
  GetWindowRect(window, &frame);
  if (*transparent) {
    SetWindowLongW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    // One fully transparent frame first, so nothing of the old content shows while the
    // application draws its first one. Drawing it puts the window at the screen's origin with
    // the client size; the rectangle is restored below.
    RECT client{};
    GetClientRect(window, &client);
    if (width(client) > 0 && height(client) > 0) {
      HDC screen = GetDC(nullptr);
      HDC memory = CreateCompatibleDC(screen);
      HBITMAP bitmap = CreateCompatibleBitmap(screen, width(client), height(client));
      HGDIOBJ previous = SelectObject(memory, bitmap);
      POINT origin{0, 0};
      POINT source{0, 0};
      SIZE size{width(client), height(client)};
      BLENDFUNCTION blend{AC_SRC_OVER, 0, 0, AC_SRC_ALPHA};
      UpdateLayeredWindow(window, screen, &origin, &size, memory, &source, 0, &blend, ULW_ALPHA);
      SelectObject(memory, previous);
      DeleteObject(bitmap);
      DeleteDC(memory);
      ReleaseDC(nullptr, screen);
    }
    // Every pixel the application leaves pure black is see-through and passes the pointer on.
    SetLayeredWindowAttributes(window, RGB(0, 0, 0), 0, LWA_COLORKEY);
  } else {
    SetWindowLongW(window, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
  }
  SetWindowPos(window, nullptr, frame.left, frame.top, width(frame), height(frame),
               SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  result(MethodResult::success(true));
}

void PaneControlPlugin::moveToScreen(const Args& args, const Result& result) {
  CallArguments in(args);
  auto requested = in.int32("screenIndex");
  if (in.failed()) return result(in.errorReply());
  HWND window = findWindow();
  if (!window) return result(noWindow());
  const std::vector<MONITORINFOEXW> monitors = monitorList();
  if (monitors.empty()) return result(MethodResult::error("No monitors detected"));
  int index = *requested;
  if (index < 0 || index >= static_cast<int>(monitors.size())) {
    std::cout << "Invalid screen index: " << index << ". Defaulting to primary monitor." << std::endl;
    index = 0;
  }
  const RECT& m = monitors[index].rcMonitor;
  if (_fullScreen) {
    SetWindowPos(window, nullptr, m.left, m.top, width(m), height(m), SWP_NOZORDER);
  } else {
    SetWindowPos(window, nullptr, m.left + (width(m) - _width) / 2, m.top + (height(m) - _height) / 2, _width,
                 _height, SWP_NOZORDER);
  }
  result(MethodResult::success(true));
}

void PaneControlPlugin::hasDualScreen(const Result& result) {
  result(MethodResult::success(monitorList().size() > 1));
}

}  // namespace pane_control

namespace {

// Runs when the host shuts the plug-ins down. Only the registration that is still current
// gives up the channel and the window: an earlier one was replaced and owns neither.
void resetChannel(void* registrar) {
  auto& state = pane_control::libraryState();
  if (state.registrar != registrar) return;
  pane_control::unsubclass();
  state.registrar = nullptr;
  state.channel.reset();
  state.messenger.reset();
}

void destroyPlugin(void* plugin) {
  delete static_cast<pane_control::PaneControlPlugin*>(plugin);
}

}  // namespace

extern "C" FLUZZ_PLUGIN_EXPORT void PaneControlPluginCApiRegisterWithRegistrar(
    FluzzPluginRegistrarRef registrar) {
  using namespace pane_control;
  if (!registrar) return;
  auto& state = libraryState();
  // The latest registration's channel replaces the previous one.
  state.channel.reset();
  state.messenger = std::make_unique<fluzz::channel::RegistrarMessenger>(registrar);
  state.registrar = registrar;
  state.channel = std::make_unique<MethodChannel>(*state.messenger, kChannelName);
  registrar->api->addDestroyCallback(registrar, resetChannel, registrar);

  // Without the window the plug-in has nothing to control: it is dropped and the channel keeps
  // no handler, so calls fail as unhandled.
  HWND window = PaneControlPlugin::findWindow();
  if (!window) return;
  subclass(window);
  auto plugin = std::make_unique<PaneControlPlugin>();
  state.channel->setMethodCallHandler(
      [p = plugin.get()](const MethodCall& call, MethodChannel::Result result) {
        p->handleMethodCall(call, result);
      });
  registrar->api->addDestroyCallback(registrar, destroyPlugin, plugin.release());
}
