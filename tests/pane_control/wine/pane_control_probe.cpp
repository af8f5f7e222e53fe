// The window-control plug-in DLL driven the way the host drives it, on Windows (run under Wine
// by run_wine_test.sh): this program makes the window titled "fluzz", loads the plug-in through
// the host's registrar, calls every method over the channel and checks each reply and what it
// did to the window as Win32 reports it (rectangles, styles, colour key, window procedure).
//
//   pane_control_probe.exe <expected platform version>            every case
//   pane_control_probe.exe --version-only <expected version>      only "getPlatformVersion"
//   pane_control_probe.exe --click-through                         presses through the colour key
//
// Prints one line per failed check and exits with 1 when any failed. Expects two monitors, the
// primary 1920x1080 and a second one 640x1400, both at (0, 0) (Wine on a two-screen Xinerama
// Xvfb reports them that way); the window cases are placed so that the monitor nearest to the
// window is never a tie.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "channel/binary_messenger.h"
#include "channel/method_channel.h"
#include "channel/plugin_host.h"

namespace {

using fluzz::channel::EncodableList;
using fluzz::channel::EncodableMap;
using fluzz::channel::EncodableValue;
using fluzz::channel::MethodCall;
using fluzz::channel::MethodChannel;
using fluzz::channel::MethodResult;

// ---- checks ---------------------------------------------------------------------------------

int failures = 0;
std::string scope;  // what the current checks are about, printed with a failure

struct Rect {
  int x, y, w, h;
  bool operator==(const Rect&) const = default;
};

std::string show(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.w) + "x" +
         std::to_string(r.h);
}
std::string show(const std::string& s) {
  return "\"" + s + "\"";
}
std::string show(const char* s) {
  return show(std::string(s));
}
std::string show(bool b) {
  return b ? "true" : "false";
}
std::string show(long long v) {
  return std::to_string(v);
}
std::string show(const std::vector<std::string>& list) {
  std::string out = "[";
  for (const std::string& s : list) out += (out.size() > 1 ? ", " : "") + s;
  return out + "]";
}

template <class A, class B>
void expectEq(const A& actual, const B& expected, const char* what, int line) {
  if (actual == expected) return;
  ++failures;
  std::printf("FAIL line %d%s%s: %s\n  actual:   %s\n  expected: %s\n", line, scope.empty() ? "" : " in ",
              scope.c_str(), what, show(actual).c_str(), show(expected).c_str());
  std::fflush(stdout);
}

#define EXPECT_EQ(actual, expected) expectEq((actual), (expected), #actual, __LINE__)
#define EXPECT_TRUE(condition) expectEq(static_cast<bool>(condition), true, #condition, __LINE__)
#define EXPECT_FALSE(condition) expectEq(static_cast<bool>(condition), false, #condition, __LINE__)

// A reply in one line: "true", "null", "error NO_WINDOW: No window to move.", "error NO_WINDOW"
// (no message), "not implemented".
std::string replyText(const MethodResult& r) {
  switch (r.kind) {
    case MethodResult::Kind::success:
      return fluzz::channel::describe(r.value);
    case MethodResult::Kind::error:
      return "error " + r.errorCode + (r.errorMessage ? ": " + *r.errorMessage : "");
    case MethodResult::Kind::notImplemented:
      return "not implemented";
  }
  return "?";
}

// ---- what the plug-in prints ----------------------------------------------------------------

// Collects what is written to the standard output (file descriptor 1, which the plug-in's C
// runtime shares with ours) between construction and text().
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    _file = std::tmpfile();
    _saved = _dup(1);
    if (_file) _dup2(_fileno(_file), 1);
  }
  ~StdoutCapture() { restore(); }

  std::string text() {
    restore();
    std::string out;
    if (!_file) return out;
    std::rewind(_file);
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), _file)) > 0) out.append(buffer, n);
    return out;
  }

 private:
  void restore() {
    if (_saved < 0) return;
    std::fflush(stdout);
    _dup2(_saved, 1);
    _close(_saved);
    _saved = -1;
  }
  FILE* _file = nullptr;
  int _saved = -1;
};

// ---- the window -----------------------------------------------------------------------------

constexpr UINT kEchoMessage = WM_APP + 7;  // answered 1234 by the window's own procedure
int ownDisplayChanges = 0;                 // WM_DISPLAYCHANGE seen by the window's own procedure

LRESULT CALLBACK ownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DISPLAYCHANGE) ++ownDisplayChanges;
  if (message == kEchoMessage) return 1234;
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND createWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ownWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"FluzzProbeWindow";
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, L"FluzzProbeWindow", L"fluzz", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1300, 100,
                                500, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  return window;
}

Rect windowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Rect clientRect(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void place(HWND window, const Rect& r) {
  SetWindowPos(window, nullptr, r.x, r.y, r.w, r.h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void pumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// ---- the host -------------------------------------------------------------------------------

// One host: the application's side of the channels and a plug-in host on the platform side,
// as the application wires them.
struct Host {
  fluzz::channel::MessengerHub hub;
  std::vector<std::string> fromPlugin;  // methods the plug-in called, in order
  std::vector<std::string> fromPluginArguments;
  std::string log;
  std::unique_ptr<fluzz::channel::PluginHost> plugins;  // declared last: goes before the hub

  Host() {
    MethodChannel(hub.app(), "pane_control")
        .setMethodCallHandler([this](const MethodCall& call, MethodChannel::Result result) {
          fromPlugin.push_back(call.method);
          fromPluginArguments.push_back(fluzz::channel::describe(call.arguments));
          result(MethodResult::success(EncodableValue()));
        });
    plugins = std::make_unique<fluzz::channel::PluginHost>(hub.platform(),
                                                           [this](const std::string& line) { log += line; });
  }

  bool load(const char* file, const char* entryPoint) {
    const bool loaded = plugins->loadPlugin(fluzz::channel::executableFolder(), file, entryPoint);
    if (!loaded) std::printf("cannot load %s: %s\n", file, log.c_str());
    return loaded;
  }

  MethodResult call(const std::string& method, const EncodableValue& arguments = {},
                    const char* channel = "pane_control") {
    std::optional<MethodResult> reply;
    MethodChannel(hub.app(), channel).invokeMethod(method, arguments).then([&](MethodResult r) {
      reply = std::move(r);
    });
    if (!reply) {
      ++failures;
      std::printf("FAIL: %s was not answered\n", method.c_str());
      return MethodResult::error("unanswered");
    }
    return *reply;
  }

  std::string text(const std::string& method, const EncodableValue& arguments = {}) {
    return replyText(call(method, arguments));
  }
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const Rect kPrimary{0, 0, 1920, 1080};
const Rect kTall{0, 0, 640, 1400};
// A window only the primary monitor holds, and one only the tall monitor holds.
const Rect kOnPrimary{1300, 100, 500, 400};
const Rect kOnTall{100, 1150, 300, 200};

// ---- cases ----------------------------------------------------------------------------------

void platformVersion(Host& host, const std::string& expected) {
  scope = "getPlatformVersion";
  EXPECT_EQ(host.text("getPlatformVersion"), show(expected));
  EXPECT_EQ(replyText(host.call("getPlatformVersion", {}, "version_probe")), show(expected));
  EXPECT_EQ(replyText(host.call("setFullScreen", {}, "version_probe")), "not implemented");
}

void monitors(Host& host) {
  scope = "hasDualScreen";
  EXPECT_EQ(host.text("hasDualScreen"), "true");
}

void sizeAndFullScreen(Host& host, HWND window) {
  scope = "setWindowSize";
  place(window, kOnPrimary);
  {
    StdoutCapture printed;
    EXPECT_EQ(host.text("setWindowSize", EncodableMap{{"width", 640}, {"height", 480}}), "true");
    EXPECT_EQ(printed.text(), "Current Monitor Index: 0\n");
  }
  EXPECT_EQ(windowRect(window), (Rect{1300, 100, 640, 480}));

  scope = "setFullScreen";
  EXPECT_EQ(host.text("setFullScreen"), "true");
  EXPECT_EQ(windowRect(window), kPrimary);
  place(window, Rect{10, 20, 1900, 1000});
  EXPECT_EQ(host.text("setFullScreen"), "null");  // already full screen: nothing moves
  EXPECT_EQ(windowRect(window), (Rect{10, 20, 1900, 1000}));

  // The stored 800 x 700, not the size setWindowSize gave, centred in the primary work area.
  scope = "exitFullScreen";
  {
    StdoutCapture printed;
    EXPECT_EQ(host.text("exitFullScreen"), "true");
    EXPECT_EQ(printed.text(), "Current Monitor Index: 0\n");
  }
  EXPECT_EQ(windowRect(window), (Rect{560, 190, 800, 700}));
  EXPECT_EQ(host.text("exitFullScreen"), "null");
  EXPECT_EQ(windowRect(window), (Rect{560, 190, 800, 700}));
}

void moveToScreen(Host& host, HWND window) {
  struct Case {
    const char* label;
    bool fullScreen;
    int index;
    Rect expected;
    bool invalid;
  };
  const Case cases[] = {
      {"primary", false, 0, {560, 190, 800, 700}, false}, {"tall", false, 1, {-80, 350, 800, 700}, false},
      {"index 5", false, 5, {560, 190, 800, 700}, true},  {"index -1", false, -1, {560, 190, 800, 700}, true},
      {"tall, full screen", true, 1, kTall, false},       {"index 5, full screen", true, 5, kPrimary, true},
  };
  for (const Case& c : cases) {
    scope = std::string("moveToScreen ") + c.label;
    place(window, kOnPrimary);
    if (c.fullScreen) EXPECT_EQ(host.text("setFullScreen"), "true");
    place(window, kOnTall);
    std::string printed;
    {
      StdoutCapture capture;
      EXPECT_EQ(host.text("moveToScreen", EncodableMap{{"screenIndex", c.index}}), "true");
      printed = capture.text();
    }
    const std::string line =
        "Invalid screen index: " + std::to_string(c.index) + ". Defaulting to primary monitor.\n";
    EXPECT_EQ(printed, c.invalid ? line : std::string());
    EXPECT_EQ(windowRect(window), c.expected);
    if (c.fullScreen) EXPECT_EQ(host.text("exitFullScreen"), "true");
  }
}

void pointAndCentre(Host& host, HWND window) {
  // Relative to the nearest monitor's top-left corner, truncated; ints are taken as reals.
  scope = "moveWindowToPoint";
  place(window, kOnTall);
  {
    StdoutCapture printed;
    EXPECT_EQ(host.text("moveWindowToPoint", EncodableMap{{"x", 30.9}, {"y", 1200.2}}), "null");
    EXPECT_EQ(printed.text(), "Current Monitor Index: 1\n");
  }
  EXPECT_EQ(windowRect(window), (Rect{30, 1200, 300, 200}));
  EXPECT_EQ(host.text("moveWindowToPoint", EncodableMap{{"x", 1400}, {"y", -7.5}}), "null");
  EXPECT_EQ(windowRect(window), (Rect{1400, -7, 300, 200}));

  // Centred in the work area of the monitor the window is on (without a desktop panel under
  // Wine, the whole monitor).
  scope = "moveWindowToCenter";
  place(window, kOnTall);
  {
    StdoutCapture printed;
    EXPECT_EQ(host.text("moveWindowToCenter"), "true");
    EXPECT_EQ(printed.text(), "Current Monitor Index: 1\n");
  }
  EXPECT_EQ(windowRect(window), (Rect{170, 600, 300, 200}));
  place(window, kOnPrimary);
  EXPECT_EQ(host.text("moveWindowToCenter"), "true");
  EXPECT_EQ(windowRect(window), (Rect{710, 340, 500, 400}));
}

void styles(Host& host, HWND window) {
  constexpr LONG kTitleBar = WS_CAPTION | WS_THICKFRAME;
  place(window, kOnPrimary);

  scope = "setTitleBarVisibility";
  EXPECT_EQ(host.text("setTitleBarVisibility", EncodableMap{{"visible", false}}), "true");
  EXPECT_EQ(show(static_cast<long long>(GetWindowLongW(window, GWL_STYLE) & kTitleBar)), show(0LL));
  // The frame was recomputed: the client area is now the whole window.
  EXPECT_EQ(clientRect(window), (Rect{0, 0, kOnPrimary.w, kOnPrimary.h}));
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(host.text("setTitleBarVisibility", EncodableMap{{"visible", true}}), "true");
  EXPECT_EQ(show(static_cast<long long>(GetWindowLongW(window, GWL_STYLE) & kTitleBar)),
            show(static_cast<long long>(kTitleBar)));
  EXPECT_TRUE(clientRect(window).h < kOnPrimary.h);
  EXPECT_EQ(windowRect(window), kOnPrimary);

  scope = "setWindowLevelToHigh";
  EXPECT_EQ(host.text("setWindowLevelToHigh", EncodableMap{{"isHigh", true}}), "true");
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(host.text("setWindowLevelToHigh", EncodableMap{{"isHigh", false}}), "true");
  EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(windowRect(window), kOnPrimary);

  // Layered with black as the colour key; drawing the transparent first frame must not leave
  // the window where that drawing put it.
  scope = "setBackgroundTransparency";
  EXPECT_EQ(host.text("setBackgroundTransparency", EncodableMap{{"transparent", true}}), "true");
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
  COLORREF key = 0x123456;
  BYTE alpha = 99;
  DWORD flags = 0;
  EXPECT_TRUE(GetLayeredWindowAttributes(window, &key, &alpha, &flags));
  EXPECT_EQ(show(static_cast<long long>(key)), show(static_cast<long long>(RGB(0, 0, 0))));
  EXPECT_EQ(show(static_cast<long long>(flags)), show(static_cast<long long>(LWA_COLORKEY)));
  EXPECT_EQ(windowRect(window), kOnPrimary);
  EXPECT_EQ(host.text("setBackgroundTransparency", EncodableMap{{"transparent", false}}), "true");
  EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ(windowRect(window), kOnPrimary);
}

void displayChanges(Host& host, HWND window) {
  scope = "WM_DISPLAYCHANGE";
  host.fromPlugin.clear();
  host.fromPluginArguments.clear();
  const int ownBefore = ownDisplayChanges;
  for (int i = 0; i < 3; ++i) SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
  EXPECT_EQ(host.fromPlugin,
            (std::vector<std::string>{"onDisplayChange", "onDisplayChange", "onDisplayChange"}));
  EXPECT_EQ(host.fromPluginArguments, (std::vector<std::string>{"null", "null", "null"}));
  // Every message still reaches the window's own procedure, with its answer.
  EXPECT_EQ(show(static_cast<long long>(ownDisplayChanges - ownBefore)), show(3LL));
  EXPECT_EQ(show(static_cast<long long>(SendMessageW(window, kEchoMessage, 0, 0))), show(1234LL));
}

void withoutTheWindow(Host& host, HWND window) {
  place(window, kOnPrimary);
  EXPECT_EQ(host.text("setFullScreen"), "true");
  const Rect before = windowRect(window);
  const LONG styleBefore = GetWindowLongW(window, GWL_STYLE);
  const LONG exStyleBefore = GetWindowLongW(window, GWL_EXSTYLE);
  SetWindowTextA(window, "not fluzz");
  struct Case {
    const char* method;
    EncodableValue arguments;
    const char* reply;
  };
  const Case cases[] = {
      {"setWindowSize", EncodableMap{{"width", 10}, {"height", 10}}, "error NO_WINDOW"},
      {"moveWindowToPoint", EncodableMap{{"x", 1.0}, {"y", 1.0}}, "error NO_WINDOW: No window to move."},
      {"moveWindowToCenter", {}, "error NO_WINDOW"},
      {"exitFullScreen", {}, "error NO_WINDOW: No window to exit full screen."},
      {"setTitleBarVisibility", EncodableMap{{"visible", false}}, "error NO_WINDOW"},
      {"setWindowLevelToHigh", EncodableMap{{"isHigh", true}}, "error NO_WINDOW"},
      {"setBackgroundTransparency", EncodableMap{{"transparent", true}}, "error NO_WINDOW"},
      {"moveToScreen", EncodableMap{{"screenIndex", 1}}, "error NO_WINDOW"},
  };
  for (const Case& c : cases) {
    scope = std::string("no window: ") + c.method;
    EXPECT_EQ(host.text(c.method, c.arguments), c.reply);
  }
  scope = "no window";
  EXPECT_EQ(windowRect(window), before);
  EXPECT_EQ(show(static_cast<long long>(GetWindowLongW(window, GWL_STYLE))),
            show(static_cast<long long>(styleBefore)));
  EXPECT_EQ(show(static_cast<long long>(GetWindowLongW(window, GWL_EXSTYLE))),
            show(static_cast<long long>(exStyleBefore)));
  EXPECT_EQ(host.text("hasDualScreen"), "true");
  // exitFullScreen changed nothing: still full screen, so setFullScreen answers none without
  // looking for the window, and once the window is back exitFullScreen restores it.
  EXPECT_EQ(host.text("setFullScreen"), "null");
  SetWindowTextA(window, "fluzz");
  EXPECT_EQ(host.text("exitFullScreen"), "true");
  EXPECT_EQ(windowRect(window), (Rect{560, 190, 800, 700}));
}

void badArguments(Host& host, HWND window) {
  struct Case {
    const char* method;
    EncodableValue arguments;
    const char* named;
  };
  const Case cases[] = {
      {"moveToScreen", {}, "screenIndex"},
      {"moveToScreen", EncodableValue(1), "screenIndex"},
      {"moveToScreen", EncodableMap{{"screenIndex", "1"}}, "screenIndex"},
      {"moveToScreen", EncodableMap{{"screenIndex", int64_t{1} << 40}}, "screenIndex"},
      {"setWindowLevelToHigh", EncodableMap{{"isHigh", 1}}, "isHigh"},
      {"setTitleBarVisibility", EncodableList{false}, "visible"},
      {"setBackgroundTransparency", EncodableMap{{"Transparent", true}}, "transparent"},
      {"setWindowSize", EncodableMap{{"width", 10}}, "height"},
      {"setWindowSize", EncodableMap{{"width", 0}, {"height", 10}}, "width"},
      {"moveWindowToPoint", EncodableMap{{"x", "left"}, {"y", 2.0}}, "x"},
  };
  place(window, kOnPrimary);
  const LONG exStyleBefore = GetWindowLongW(window, GWL_EXSTYLE);
  for (const Case& c : cases) {
    scope = std::string("bad arguments: ") + c.method + " " + fluzz::channel::describe(c.arguments);
    const std::string reply = host.text(c.method, c.arguments);
    const bool namesIt =
        reply.rfind("error BAD_ARGUMENTS: ", 0) == 0 && contains(reply, std::string("\"") + c.named + "\"");
    EXPECT_TRUE(namesIt);
    if (!namesIt) std::printf("  reply: %s\n", reply.c_str());
  }
  scope = "bad arguments";
  EXPECT_EQ(windowRect(window), kOnPrimary);
  EXPECT_EQ(show(static_cast<long long>(GetWindowLongW(window, GWL_EXSTYLE))),
            show(static_cast<long long>(exStyleBefore)));

  scope = "other methods";
  EXPECT_EQ(host.text("setInputRegion", EncodableMap{{"rects", std::vector<int32_t>{0, 0, 1, 1}}}),
            "not implemented");
  EXPECT_EQ(host.text("maximize"), "not implemented");
}

// A second registration takes the channel over without subclassing the window twice; when its
// host shuts down, the window gets its own procedure back.
void registeredAgain(Host& first, HWND window) {
  scope = "second registration";
  const WNDPROC own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  EXPECT_FALSE(own == ownWindowProc);  // the first registration subclassed it
  {
    Host second;
    if (!second.load("pane_control_plugin.dll", "PaneControlPluginCApiRegisterWithRegistrar")) {
      ++failures;
      return;
    }
    first.fromPlugin.clear();
    const int ownBefore = ownDisplayChanges;
    SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    EXPECT_EQ(second.fromPlugin, (std::vector<std::string>{"onDisplayChange"}));
    EXPECT_TRUE(first.fromPlugin.empty());
    EXPECT_EQ(show(static_cast<long long>(ownDisplayChanges - ownBefore)), show(1LL));
    EXPECT_EQ(second.text("hasDualScreen"), "true");
    EXPECT_EQ(first.text("hasDualScreen"), "not implemented");  // its handler went with the channel
  }
  EXPECT_TRUE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == ownWindowProc);
  const int ownBefore = ownDisplayChanges;
  SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
  EXPECT_EQ(show(static_cast<long long>(ownDisplayChanges - ownBefore)), show(1LL));
}

// ---- click-through --------------------------------------------------------------------------

// Presses the windows of the click-through case received, as "<window> <x> <y>" in screen
// coordinates.
std::vector<std::string> presses;

void recordPress(const char* who, HWND window, LPARAM lParam) {
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(window, &p);
  presses.push_back(std::string(who) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
}

LRESULT CALLBACK desktopStandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) recordPress("below", window, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

// The pet window as the application paints it: black where nothing is drawn, one white
// "pet" at (100, 100) to (300, 300).
LRESULT CALLBACK paintedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) recordPress("fluzz", window, lParam);
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT all{0, 0, 4000, 4000};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT pet{100, 100, 300, 300};
    FillRect(dc, &pet, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Pumps messages until `count` presses arrived or 20 s passed.
bool waitForPresses(size_t count) {
  const ULONGLONG end = GetTickCount64() + 20000;
  while (presses.size() < count && GetTickCount64() < end) {
    pumpMessages();
    Sleep(10);
  }
  return presses.size() >= count;
}

// With the window transparent, a press on a black pixel reaches the window below it and one on
// the painted pet reaches the window. The presses come from outside (run_wine_test.sh clicks
// through the X server after each "ready:" line): first at (500, 500) while the window is
// still opaque, then at (500, 500) and (150, 150) once it is transparent.
int clickThrough() {
  WNDCLASSW below{};
  below.lpfnWndProc = desktopStandInProc;
  below.lpszClassName = L"FluzzProbeBelow";
  below.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  RegisterClassW(&below);
  WNDCLASSW painted{};
  painted.lpfnWndProc = paintedWindowProc;
  painted.lpszClassName = L"FluzzProbePainted";
  RegisterClassW(&painted);
  CreateWindowExW(0, L"FluzzProbeBelow", L"below", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, nullptr, nullptr,
                  nullptr, nullptr);
  HWND window = CreateWindowExW(0, L"FluzzProbePainted", L"fluzz", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 800,
                                nullptr, nullptr, nullptr, nullptr);
  pumpMessages();
  Host host;
  if (!host.load("pane_control_plugin.dll", "PaneControlPluginCApiRegisterWithRegistrar")) return 1;

  scope = "click-through";
  std::printf("ready: opaque\n");
  EXPECT_TRUE(waitForPresses(1));
  EXPECT_EQ(host.text("setBackgroundTransparency", EncodableMap{{"transparent", true}}), "true");
  EXPECT_EQ(windowRect(window), (Rect{0, 0, 1000, 800}));
  pumpMessages();
  std::printf("ready: transparent\n");
  EXPECT_TRUE(waitForPresses(3));
  EXPECT_EQ(presses, (std::vector<std::string>{"fluzz 500 500", "below 500 500", "fluzz 150 150"}));
  std::printf("%s\n", failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}

void registeredWithoutTheWindow() {
  scope = "registered without the window";
  Host host;
  if (!host.load("pane_control_plugin.dll", "PaneControlPluginCApiRegisterWithRegistrar")) {
    ++failures;
    return;
  }
  EXPECT_EQ(host.text("hasDualScreen"), "not implemented");  // no handler: nobody answers
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc == 2 && std::string(argv[1]) == "--click-through") return clickThrough();
  const bool versionOnly = argc == 3 && std::string(argv[1]) == "--version-only";
  if (argc != 2 && !versionOnly) {
    std::printf("usage: %s [--version-only] <expected platform version> | --click-through\n", argv[0]);
    return 2;
  }
  const std::string expectedVersion = argv[argc - 1];

  if (versionOnly) {
    createWindow();
    Host host;
    if (!host.load("pane_control_plugin.dll", "PaneControlPluginCApiRegisterWithRegistrar") ||
        !host.load("version_probe_plugin.dll", "VersionProbePluginCApiRegisterWithRegistrar")) {
      return 1;
    }
    platformVersion(host, expectedVersion);
    std::printf("%s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
  }

  registeredWithoutTheWindow();

  HWND window = createWindow();
  if (!window) {
    std::printf("cannot create the window (error %lu)\n", GetLastError());
    return 1;
  }
  pumpMessages();
  if (GetSystemMetrics(SM_CMONITORS) != 2) {
    std::printf("Wine reports %d monitors, this program needs the two of a two-screen Xinerama display\n",
                GetSystemMetrics(SM_CMONITORS));
    return 1;
  }
  {
    Host host;
    if (!host.load("pane_control_plugin.dll", "PaneControlPluginCApiRegisterWithRegistrar") ||
        !host.load("version_probe_plugin.dll", "VersionProbePluginCApiRegisterWithRegistrar")) {
      return 1;
    }
    // Each group is announced first, so that a crash shows where it happened.
    const std::pair<const char*, std::function<void()>> groups[] = {
        {"platform version", [&] { platformVersion(host, expectedVersion); }},
        {"monitors", [&] { monitors(host); }},
        {"size and full screen", [&] { sizeAndFullScreen(host, window); }},
        {"move to screen", [&] { moveToScreen(host, window); }},
        {"point and centre", [&] { pointAndCentre(host, window); }},
        {"styles", [&] { styles(host, window); }},
        {"display changes", [&] { displayChanges(host, window); }},
        {"without the window", [&] { withoutTheWindow(host, window); }},
        {"bad arguments", [&] { badArguments(host, window); }},
        {"registered again", [&] { registeredAgain(host, window); }},
    };
    for (const auto& [name, run] : groups) {
      std::printf("-- %s\n", name);
      run();
    }
  }
  DestroyWindow(window);
  std::printf("%s\n", failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}
