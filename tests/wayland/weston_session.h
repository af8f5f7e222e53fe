#pragma once

#include <QRect>
#include <QString>
#include <string>
#include <vector>

namespace fluzz::test {

// A private Wayland desktop for this test program: weston's headless back end (memory surfaces,
// the pixman renderer, no GPU and no display) hosts a second weston whose Wayland back end
// shows two outputs side by side, "wayland0" 800x600 at (0, 0) and "wayland1" 640x480 at
// (800, 0), under the desktop shell. The headless compositor alone has one output; nesting gives
// two, so that a move to another output can be watched.
//
// Both run in a fresh XDG_RUNTIME_DIR; the inner one listens on WAYLAND_DISPLAY "fluzz" and
// has its debug protocol on, which weston-debug reads: the scene graph (where each view is and
// in which layer) and the protocol dump (what clients asked, the input regions among it).
class WestonSession {
 public:
  // Starts both compositors and the protocol recorder and points XDG_RUNTIME_DIR and
  // WAYLAND_DISPLAY at them; call before the QGuiApplication exists.
  static bool start();
  static void stop();
  static bool available();
  // Why the Wayland tests cannot run, when they cannot.
  static QString skipReason();

  static const std::vector<QRect>& outputs();

  // The scene graph as weston prints it now.
  static std::string sceneGraph();
  // The Wayland requests and events recorded since start, as weston prints them.
  static std::string protocolLog();
  // Saves a capture of the outputs into `folder` (weston-screenshooter); answers the file.
  static QString screenshot(const QString& folder);
};

}  // namespace fluzz::test
