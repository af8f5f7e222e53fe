#pragma once

// How the desktop layer fits in with the rest of the X desktop: it stays out of the taskbar and
// the window switcher, and it learns when another application covers the screen (a video, a
// game, a presentation in full screen) so the pets can step aside.

#include <QAbstractNativeEventFilter>
#include <functional>

class QWindow;

namespace pane_control {

// Marks the window as one the taskbar and the pager (the window switcher) leave out, or not.
// Tells the window manager (EWMH client message) and writes the window's own state, which is
// what counts where no window manager runs. Does nothing off X11.
void setSkipTaskbar(QWindow* window, bool skip);

// Follows the active window (_NET_ACTIVE_WINDOW on the root window) and its state, and reports
// whether it is a full-screen window (_NET_WM_STATE_FULLSCREEN) other than `own`. Reports only
// changes; the first report comes from start() when the answer is already "full screen".
class FullScreenWatcher : public QAbstractNativeEventFilter {
 public:
  using Report = std::function<void(bool fullScreen)>;

  FullScreenWatcher(QWindow* own, Report report);
  ~FullScreenWatcher() override;
  FullScreenWatcher(const FullScreenWatcher&) = delete;
  FullScreenWatcher& operator=(const FullScreenWatcher&) = delete;

  // False off X11 (nothing is watched then).
  bool start();
  bool fullScreen() const { return _fullScreen; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void recheck();

  QWindow* _own;
  Report _report;
  bool _started = false;
  bool _fullScreen = false;
  unsigned long _root = 0;
  unsigned long _active = 0;  // the window whose state changes are followed
  unsigned long _activeAtom = 0;
  unsigned long _stateAtom = 0;
  unsigned long _fullScreenAtom = 0;
};

}  // namespace pane_control
