#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

#include "channel/method_channel.h"

class QScreen;
class QWindow;

namespace pane_control {

class FullScreenWatcher;
class ResizeAfterFullScreen;

// The Qt back end of the "pane_control" channel: shapes the top-level window titled "fluzz"
// (looked up again for every call) and reports display changes. Lives on the GUI thread; owned
// by the host's registrar once registered.
class PaneControlPlugin {
 public:
  // `channel` is where display changes are reported; it must outlive the plug-in.
  explicit PaneControlPlugin(fluzz::channel::MethodChannel& channel);
  ~PaneControlPlugin();
  PaneControlPlugin(const PaneControlPlugin&) = delete;
  PaneControlPlugin& operator=(const PaneControlPlugin&) = delete;

  void handleMethodCall(const fluzz::channel::MethodCall& call,
                        const fluzz::channel::MethodChannel::Result& result);

  // Sends one "onDisplayChange" whenever a screen is added, removed or changes its geometry.
  void watchDisplays();

  static QWindow* findWindow();

 private:
  using Result = fluzz::channel::MethodChannel::Result;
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
  void setInputRegion(const Args& args, const Result& result);
  void watchFullScreenApps(const Args& args, const Result& result);

  // Centres a window of `size` in the work area of the window's monitor.
  void centerInWorkArea(QWindow* window, QSize size, const Result& result);
  // Gives the window the outer rectangle `frame`; on Wayland only its size, and `positioned`
  // (the caller asked for a place) is said once in the log as something the compositor decides.
  void placeWindow(QWindow* window, const QRect& frame, bool positioned);
  // Makes the window cover `screen`: its geometry on X11, a full-screen request naming the
  // screen's output on Wayland.
  void fillScreen(QWindow* window, QScreen* screen);
  void applyInputRegion(QWindow* window);
  void watchScreen(QScreen* screen);
  void displayChanged();

  fluzz::channel::MethodChannel& _channel;
  // The size the window takes when it leaves full screen or moves to another monitor while not
  // full screen, in logical pixels; no call changes it.
  int32_t _width = 800;
  int32_t _height = 700;
  bool _fullScreen = false;
  bool _transparent = false;
  // Where the window takes the pointer while transparent, in global logical pixels.
  std::vector<QRect> _inputRects;
  // Reports "onFullScreenApp" while asked to (the home screen).
  std::unique_ptr<FullScreenWatcher> _fullScreenWatcher;
  // The monitor moveToScreen chose last: where the window goes full screen on Wayland, which
  // keeps a window's position from it.
  QPointer<QScreen> _chosenScreen;
  // On Wayland, the stored size given to a window once it has left full screen.
  std::unique_ptr<ResizeAfterFullScreen> _pendingResize;
  // Owns the signal connections; destroying it disconnects them all.
  std::unique_ptr<QObject> _connections;
};

// The monitors of the desktop in Qt's screen order, and the index of the one nearest to the
// window (0 when there is none); computing it prints "Current Monitor Index: <i>".
int currentMonitorIndex(QWindow* window);

}  // namespace pane_control
