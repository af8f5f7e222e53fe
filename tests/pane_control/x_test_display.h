#pragma once

#include <QRect>
#include <QString>
#include <string>

typedef struct _XDisplay Display;

namespace fluzz::test {

// A private Xvfb for this test program, with two RandR monitors side by side:
// "LEFT" 1920x1080 at (0, 0) and "RIGHT" 1280x1024 at (1920, 0).
//
// The shared display in FLUZZ_X_DISPLAY lays its Xinerama heads over each other at (0, 0), so Qt
// sees one screen there; a display of our own gives real, separate monitors and lets the tests
// add and remove monitors without disturbing other programs. FLUZZ_X_DISPLAY still decides
// whether X tests run at all: it is set only where Xvfb is installed.
class XTestDisplay {
 public:
  // Starts the server and points DISPLAY at it; call before the QGuiApplication exists.
  static bool start();
  static void stop();
  static bool available();
  // Why X tests are skipped, when they are.
  static QString skipReason();

  // An Xlib connection of the test's own, for looking at windows as other clients see them.
  static Display* display();

  static void setMonitor(const char* name, const QRect& geometry, bool primary);
  static void deleteMonitor(const char* name);
};

}  // namespace fluzz::test
