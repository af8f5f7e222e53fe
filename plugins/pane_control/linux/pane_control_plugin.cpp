#include "pane_control_plugin.h"

#include "desktop_state.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "../common/call_arguments.h"
#include "channel/plugin_registrar.h"
#include "channel/registrar_messenger.h"
#include "input_region.h"
#include "platform_version.h"

namespace pane_control {

using fluzz::channel::EncodableValue;
using fluzz::channel::MethodCall;
using fluzz::channel::MethodChannel;
using fluzz::channel::MethodResult;

namespace {

constexpr const char* kWindowTitle = "fluzz";
constexpr const char* kChannelName = "pane_control";

MethodResult noWindow(std::optional<std::string> message = std::nullopt) {
  return MethodResult::error("NO_WINDOW", std::move(message));
}

// The monitor the window is on: the one it overlaps most, else the one closest to it.
QScreen* nearestScreen(QWindow* window) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  const QRect frame = window->frameGeometry();
  QScreen* best = nullptr;
  long long bestArea = 0;
  for (QScreen* screen : screens) {
    const QRect overlap = frame.intersected(screen->geometry());
    const long long area = overlap.isEmpty() ? 0 : static_cast<long long>(overlap.width()) * overlap.height();
    if (area > bestArea) {
      best = screen;
      bestArea = area;
    }
  }
  if (best) return best;
  const QPoint centre = frame.center();
  long long bestDistance = std::numeric_limits<long long>::max();
  for (QScreen* screen : screens) {
    const QRect g = screen->geometry();
    const long long dx = std::max(
        {0LL, static_cast<long long>(g.left()) - centre.x(), static_cast<long long>(centre.x()) - g.right()});
    const long long dy = std::max(
        {0LL, static_cast<long long>(g.top()) - centre.y(), static_cast<long long>(centre.y()) - g.bottom()});
    if (dx * dx + dy * dy < bestDistance) {
      best = screen;
      bestDistance = dx * dx + dy * dy;
    }
  }
  return best;
}

// Wayland gives clients no say over where a window goes: the compositor places it, and only a
// full-screen window can name its monitor (the output of the full-screen request).
bool onWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Writes `line` to the log the first time only (`told` remembers it).
void sayOnce(bool& told, const char* line) {
  if (told) return;
  told = true;
  std::cout << line << std::endl;
}

// Says, once per process, that a position asked for is left to the Wayland compositor.
void tellPlacementIsTheCompositors() {
  static bool told = false;
  sayOnce(told,
          "pane_control: on Wayland the compositor places windows; moving a window to a point or a window "
          "that is not full screen to another monitor is left to it");
}

// Says, once per process, that keeping the window above others is left to the compositor.
void tellStackingIsTheCompositors() {
  static bool told = false;
  sayOnce(told,
          "pane_control: on Wayland the compositor stacks windows; keeping the window above others is left "
          "to it");
}

int clampToInt(long long v) {
  return static_cast<int>(
      std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// What outlives a single registration: the channel (a later registration replaces it), kept
// on the heap and never destroyed so that nothing runs against a gone registrar at exit; the
// registrar's destroy callback empties it instead.
struct ChannelState {
  FluzzPluginRegistrarRef registrar = nullptr;
  std::unique_ptr<fluzz::channel::RegistrarMessenger> messenger;
  std::unique_ptr<MethodChannel> channel;
};

ChannelState& channelState() {
  static auto* state = new ChannelState;
  return *state;
}

}  // namespace

// Resizes a Wayland window once the compositor has confirmed that it left full screen. Until
// then the compositor holds the window at its output's size, and a larger surface is a protocol
// error that ends the program's connection. Qt reports the confirmed state by a spontaneous
// state-change event. Owned by the plug-in; deleting it drops a resize still waiting.
class ResizeAfterFullScreen : public QObject {
 public:
  ResizeAfterFullScreen(QWindow* window, QSize size) : _window(window), _size(size) {
    window->installEventFilter(this);
  }

  bool waiting() const { return _waiting; }
  // The size to give instead, while still waiting.
  void setSize(QSize size) { _size = size; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (_waiting && watched == _window && event->type() == QEvent::WindowStateChange &&
        event->spontaneous() && !_window->windowStates().testFlag(Qt::WindowFullScreen)) {
      _waiting = false;
      _window->removeEventFilter(this);
      _window->resize(_size);
    }
    return false;
  }

 private:
  QPointer<QWindow> _window;
  QSize _size;
  bool _waiting = true;
};

int currentMonitorIndex(QWindow* window) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* nearest = window ? nearestScreen(window) : nullptr;
  int index = nearest ? static_cast<int>(screens.indexOf(nearest)) : 0;
  if (index < 0) index = 0;
  std::cout << "Current Monitor Index: " << index << std::endl;
  return index;
}

PaneControlPlugin::PaneControlPlugin(MethodChannel& channel)
    : _channel(channel), _connections(std::make_unique<QObject>()) {}

PaneControlPlugin::~PaneControlPlugin() = default;

QWindow* PaneControlPlugin::findWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == QLatin1String(kWindowTitle)) return window;
  }
  return nullptr;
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
  } else if (m == "setInputRegion") {
    setInputRegion(args, result);
  } else if (m == "watchFullScreenApps") {
    watchFullScreenApps(args, result);
  } else {
    result(MethodResult::notImplemented());
  }
}

void PaneControlPlugin::placeWindow(QWindow* window, const QRect& frame, bool positioned) {
  if (onWayland()) {
    // Only the size reaches the compositor, and not while the window is full screen; a position
    // asked for is said to be ignored.
    if (positioned) tellPlacementIsTheCompositors();
    const QSize size = frame.size().shrunkBy(window->frameMargins());
    if (_pendingResize && _pendingResize->waiting()) {
      _pendingResize->setSize(size);
    } else if (!_fullScreen) {
      window->resize(size);
    }
    return;
  }
  // The rectangle is the outer one, as a window manager sees it; Qt positions the client area.
  window->setGeometry(frame.marginsRemoved(window->frameMargins()));
}

void PaneControlPlugin::fillScreen(QWindow* window, QScreen* screen) {
  if (!onWayland()) {
    placeWindow(window, screen->geometry(), true);
    return;
  }
  // The full-screen request names the window's output, and a compositor reads it when the
  // window becomes full screen. A window already full screen elsewhere is taken down and shown
  // again, so that the request is made anew for the new output.
  const bool moving = window->isVisible() && window->screen() != screen &&
                      window->windowStates().testFlag(Qt::WindowFullScreen);
  const QPoint origin = window->geometry().topLeft();
  if (moving) window->hide();
  window->setScreen(screen);
  if (moving) window->show();
  // A new surface asks for nothing by itself: the state is asked for after it is shown.
  window->setWindowStates(Qt::WindowFullScreen);
  if (moving) {
    // The pictures keep their places in the window, so the input rectangles move with it. The
    // new surface has no input region yet, while Qt's copy of the mask says it is unchanged.
    const QPoint shift = window->geometry().topLeft() - origin;
    for (QRect& r : _inputRects) r.translate(shift);
    clearInputRegion(window);
    applyInputRegion(window);
  }
}

void PaneControlPlugin::setWindowSize(const Args& args, const Result& result) {
  CallArguments in(args);
  auto width = in.int32("width");
  auto height = in.int32("height");
  if (in.failed()) return result(in.errorReply());
  if (*width <= 0 || *height <= 0) {
    return result(MethodResult::error(
        kBadArgumentsCode,
        std::string("argument \"") + (*width <= 0 ? "width" : "height") + "\" (int) must be positive"));
  }
  QWindow* window = findWindow();
  if (!window) return result(noWindow());
  currentMonitorIndex(window);
  placeWindow(window, QRect(window->frameGeometry().topLeft(), QSize(*width, *height)), false);
  result(MethodResult::success(true));
}

void PaneControlPlugin::moveWindowToPoint(const Args& args, const Result& result) {
  CallArguments in(args);
  auto x = in.real("x");
  auto y = in.real("y");
  if (in.failed()) return result(in.errorReply());
  QWindow* window = findWindow();
  if (!window) return result(noWindow("No window to move."));
  const int index = currentMonitorIndex(window);
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (index < 0 || index >= screens.size()) {
    return result(MethodResult::error("INVALID_MONITOR_INDEX", "The current monitor index is invalid."));
  }
  const QRect monitor = screens[index]->geometry();
  const QPoint topLeft(clampToInt(monitor.left() + static_cast<long long>(std::trunc(*x))),
                       clampToInt(monitor.top() + static_cast<long long>(std::trunc(*y))));
  placeWindow(window, QRect(topLeft, window->frameGeometry().size()), true);
  result(MethodResult::success(EncodableValue()));
}

void PaneControlPlugin::centerInWorkArea(QWindow* window, QSize size, const Result& result) {
  const int index = currentMonitorIndex(window);
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (index < 0 || index >= screens.size()) return result(MethodResult::error("INVALID_MONITOR_INDEX"));
  const QRect work = screens[index]->availableGeometry();
  const QPoint topLeft(work.left() + (work.width() - size.width()) / 2,
                       work.top() + (work.height() - size.height()) / 2);
  placeWindow(window, QRect(topLeft, size), true);
  result(MethodResult::success(true));
}

void PaneControlPlugin::moveWindowToCenter(const Result& result) {
  QWindow* window = findWindow();
  if (!window) return result(noWindow());
  centerInWorkArea(window, window->frameGeometry().size(), result);
}

void PaneControlPlugin::setFullScreen(const Result& result) {
  if (_fullScreen) return result(MethodResult::success(EncodableValue()));
  QWindow* window = findWindow();
  if (!window) return result(noWindow("No window to exit full screen."));
  _fullScreen = true;
  _pendingResize.reset();
  // On Wayland the window's place is unknown to it; the monitor chosen last is the one to fill.
  QScreen* screen = onWayland() && _chosenScreen ? _chosenScreen.data() : nearestScreen(window);
  if (screen) fillScreen(window, screen);
  // The desktop layer is no window to switch to: out of the taskbar and the switcher.
  setSkipTaskbar(window, true);
  window->raise();
  result(MethodResult::success(true));
}

void PaneControlPlugin::exitFullScreen(const Result& result) {
  if (!_fullScreen) return result(MethodResult::success(EncodableValue()));
  QWindow* window = findWindow();
  if (!window) return result(noWindow("No window to exit full screen."));
  _fullScreen = false;
  setSkipTaskbar(window, false);
  if (onWayland()) {
    // The stored size follows the compositor's confirmation; the centring is its own business.
    _pendingResize = std::make_unique<ResizeAfterFullScreen>(window, QSize(_width, _height));
    window->setWindowStates(Qt::WindowNoState);
    tellPlacementIsTheCompositors();
    return result(MethodResult::success(true));
  }
  // Size and centre in one step: the window system reports the new size only later.
  centerInWorkArea(window, QSize(_width, _height), result);
}

void PaneControlPlugin::setTitleBarVisibility(const Args& args, const Result& result) {
  CallArguments in(args);
  auto visible = in.boolean("visible");
  if (in.failed()) return result(in.errorReply());
  QWindow* window = findWindow();
  if (!window) return result(noWindow());
  window->setFlag(Qt::FramelessWindowHint, !*visible);
  result(MethodResult::success(true));
}

void PaneControlPlugin::setWindowLevelToHigh(const Args& args, const Result& result) {
  CallArguments in(args);
  auto isHigh = in.boolean("isHigh");
  if (in.failed()) return result(in.errorReply());
  QWindow* window = findWindow();
  if (!window) return result(noWindow());
  if (onWayland()) {
    // No request of a Wayland client raises it above others; taking the window down and showing
    // it again, as below, would only lose its full-screen state and its input region.
    window->setFlag(Qt::WindowStaysOnTopHint, *isHigh);
    tellStackingIsTheCompositors();
  } else if (window->flags().testFlag(Qt::WindowStaysOnTopHint) != *isHigh) {
    // Qt records the stacking state of a shown window only by asking the window manager; set
    // while unmapped, it lands in the window's own state, which holds on any desktop. Geometry
    // and the input shape stay with the native window.
    const bool shown = window->isVisible();
    if (shown) window->hide();
    window->setFlag(Qt::WindowStaysOnTopHint, *isHigh);
    if (shown) window->show();
  }
  result(MethodResult::success(true));
}

void PaneControlPlugin::setBackgroundTransparency(const Args& args, const Result& result) {
  CallArguments in(args);
  auto transparent = in.boolean("transparent");
  if (in.failed()) return result(in.errorReply());
  QWindow* window = findWindow();
  if (!window) return result(noWindow());
  _transparent = *transparent;
  // On Wayland Qt draws a raster window into buffers with alpha and declares the window opaque
  // unless alpha was asked for, and it reports no native pixel format: what was asked for counts.
  const bool alpha = onWayland() ? window->requestedFormat().hasAlpha() : window->format().hasAlpha();
  if (_transparent && !alpha) {
    // The pixel format is fixed when the native window is made; the host creates it with alpha.
    std::cout << "pane_control: the window has no alpha channel; its background stays opaque" << std::endl;
  }
  applyInputRegion(window);
  window->requestUpdate();
  result(MethodResult::success(true));
}

void PaneControlPlugin::moveToScreen(const Args& args, const Result& result) {
  CallArguments in(args);
  auto requested = in.int32("screenIndex");
  if (in.failed()) return result(in.errorReply());
  QWindow* window = findWindow();
  if (!window) return result(noWindow());
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return result(MethodResult::error("No monitors detected"));
  int index = *requested;
  if (index < 0 || index >= screens.size()) {
    std::cout << "Invalid screen index: " << index << ". Defaulting to primary monitor." << std::endl;
    index = 0;
  }
  const QRect monitor = screens[index]->geometry();
  _chosenScreen = screens[index];
  if (_fullScreen) {
    fillScreen(window, screens[index]);
  } else {
    placeWindow(window,
                QRect(monitor.left() + (monitor.width() - _width) / 2,
                      monitor.top() + (monitor.height() - _height) / 2, _width, _height),
                true);
  }
  result(MethodResult::success(true));
}

void PaneControlPlugin::hasDualScreen(const Result& result) {
  result(MethodResult::success(QGuiApplication::screens().size() > 1));
}

void PaneControlPlugin::setInputRegion(const Args& args, const Result& result) {
  CallArguments in(args);
  auto flat = in.int32List("rects");
  if (in.failed()) return result(in.errorReply());
  if (flat->size() % 4 != 0) {
    return result(MethodResult::error(
        kBadArgumentsCode, "argument \"rects\" (int list) must hold x, y, width, height per rectangle"));
  }
  std::vector<QRect> rects;
  for (size_t i = 0; i < flat->size(); i += 4) {
    const int32_t* r = flat->data() + i;
    if (r[2] < 0 || r[3] < 0) {
      return result(MethodResult::error(kBadArgumentsCode,
                                        "argument \"rects\" (int list) holds a negative width or height"));
    }
    rects.emplace_back(r[0], r[1], r[2], r[3]);
  }
  QWindow* window = findWindow();
  if (!window) return result(noWindow());
  _inputRects = std::move(rects);
  applyInputRegion(window);
  result(MethodResult::success(true));
}

void PaneControlPlugin::applyInputRegion(QWindow* window) {
  if (!_transparent) {
    clearInputRegion(window);
    return;
  }
  // The rectangles are global; the shape is relative to the window. When the window moves,
  // its content moves with it and the local shape stays right until the next update.
  const QPoint origin = window->geometry().topLeft();
  std::vector<QRect> local;
  local.reserve(_inputRects.size());
  for (const QRect& r : _inputRects) local.push_back(r.translated(-origin));
  pane_control::setInputRegion(window, local);
}

void PaneControlPlugin::displayChanged() {
  _channel.invokeMethod("onDisplayChange", EncodableValue());
}

void PaneControlPlugin::watchScreen(QScreen* screen) {
  QObject::connect(screen, &QScreen::geometryChanged, _connections.get(), [this] { displayChanged(); });
}

void PaneControlPlugin::watchFullScreenApps(const Args& args, const Result& result) {
  CallArguments in(args);
  auto enabled = in.boolean("enabled");
  if (in.failed()) return result(in.errorReply());
  if (!*enabled) {
    _fullScreenWatcher.reset();
    return result(MethodResult::success(false));
  }
  QWindow* window = findWindow();
  if (!window) return result(noWindow());
  if (!_fullScreenWatcher) {
    _fullScreenWatcher = std::make_unique<FullScreenWatcher>(window, [this](bool fullScreen) {
      _channel.invokeMethod("onFullScreenApp", fluzz::channel::EncodableMap{{"fullScreen", fullScreen}});
    });
    if (!_fullScreenWatcher->start()) {
      _fullScreenWatcher.reset();
      std::cout << "pane_control: full-screen applications cannot be followed here (no X11)" << std::endl;
      return result(MethodResult::success(false));
    }
  }
  result(MethodResult::success(true));
}

void PaneControlPlugin::watchDisplays() {
  for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, _connections.get(), [this](QScreen* screen) {
    watchScreen(screen);
    displayChanged();
  });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, _connections.get(),
                   [this] { displayChanged(); });
}

}  // namespace pane_control

namespace {

void resetChannel(void* registrar) {
  auto& state = pane_control::channelState();
  if (state.registrar != registrar) return;  // a later registration owns the channel now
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
  if (!registrar || !qGuiApp) return;
  auto& state = channelState();
  // The latest registration's channel replaces the previous one.
  state.channel.reset();
  state.messenger = std::make_unique<fluzz::channel::RegistrarMessenger>(registrar);
  state.registrar = registrar;
  state.channel = std::make_unique<MethodChannel>(*state.messenger, kChannelName);
  registrar->api->addDestroyCallback(registrar, resetChannel, registrar);

  // Without the window the plug-in has nothing to control: it is dropped and the channel keeps
  // no handler, so calls fail as unhandled.
  if (!PaneControlPlugin::findWindow()) return;
  auto plugin = std::make_unique<PaneControlPlugin>(*state.channel);
  plugin->watchDisplays();
  state.channel->setMethodCallHandler(
      [p = plugin.get()](const MethodCall& call, MethodChannel::Result result) {
        p->handleMethodCall(call, result);
      });
  registrar->api->addDestroyCallback(registrar, destroyPlugin, plugin.release());
}
