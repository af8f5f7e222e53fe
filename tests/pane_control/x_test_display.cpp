/*
 * Runs a private Xvfb as a child process and splits its single screen into two RandR monitors. The
 * child's pid, the Xlib connection and the last failure text are file-level state, so one server
 * serves the whole program. start() forks the server, learns its display number through a pipe,
 * exports DISPLAY and then opens the connection that the monitor calls use. stop() undoes the
 * connection and the process, and start() also calls it when a step after the fork fails.
 */
#include "x_test_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fluzz::test {
namespace {

pid_t serverPid = 0;
Display* ownDisplay = nullptr;
QString reason;

// The framebuffer holds both monitors side by side.
constexpr const char* kScreenSize = "3200x1080x24";

}  // namespace

bool XTestDisplay::start() {
  if (!std::getenv("FLUZZ_X_DISPLAY")) {
    reason =
        "FLUZZ_X_DISPLAY is not set: no X server for this run (scripts/test.sh sets it when Xvfb is "
        "installed)";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    reason = "pipe() failed";
    return false;
  }
  // -displayfd lets the server pick a free display number and tell us.
  std::string fdArg = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb",      "-displayfd", fdArg.c_str(), "-screen", "0",
                        kScreenSize, "-nolisten",  "tcp",         nullptr};
  serverPid = fork();
  if (serverPid == 0) {
    // The server goes when this program goes, even if it is killed at a time-out.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Only the read end is closed here: the write end must stay open across exec, since its number
    // is what -displayfd was given.
    close(fds[0]);
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, 2);
    execvp("Xvfb", const_cast<char**>(argv));
    _exit(127);
  }
  // With the parent's copy of the write end closed, a child that dies, or exits with 127 because
  // exec failed, ends the read loop below with end-of-file instead of blocking it.
  close(fds[1]);
  if (serverPid < 0) {
    close(fds[0]);
    serverPid = 0;
    reason = "fork() failed";
    return false;
  }
  // The server writes its number and a newline, so "7\n" becomes ":7"; end-of-file before any
  // digit leaves this empty.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    reason = "Xvfb did not start (is it installed?)";
    stop();
    return false;
  }
  const std::string name = ":" + number;
  setenv("DISPLAY", name.c_str(), 1);
  ownDisplay = XOpenDisplay(name.c_str());
  if (!ownDisplay) {
    reason = "cannot connect to the private Xvfb";
    stop();
    return false;
  }
  // One output spans the framebuffer; LEFT takes it over, RIGHT is a monitor of its own.
  XRRScreenResources* resources = XRRGetScreenResources(ownDisplay, DefaultRootWindow(ownDisplay));
  RROutput output = resources && resources->noutput > 0 ? resources->outputs[0] : 0;
  if (resources) XRRFreeScreenResources(resources);
  XRRMonitorInfo left{};
  left.name = XInternAtom(ownDisplay, "LEFT", False);
  left.primary = True;
  left.x = 0;
  left.y = 0;
  left.width = 1920;
  left.height = 1080;
  left.mwidth = 508;
  left.mheight = 286;
  left.noutput = output ? 1 : 0;
  left.outputs = output ? &output : nullptr;
  // Not synced here; the XSync in the setMonitor() call that follows covers this request too.
  XRRSetMonitor(ownDisplay, DefaultRootWindow(ownDisplay), &left);
  setMonitor("RIGHT", QRect(1920, 0, 1280, 1024), false);
  return true;
}

// Needs the connection opened by start().
void XTestDisplay::setMonitor(const char* name, const QRect& geometry, bool primary) {
  XRRMonitorInfo info{};
  info.name = XInternAtom(ownDisplay, name, False);
  info.primary = primary;
  info.x = geometry.x();
  info.y = geometry.y();
  info.width = geometry.width();
  info.height = geometry.height();
  // Physical size in millimetres at four pixels each: 1280x1024 gives 320x256.
  info.mwidth = geometry.width() / 4;
  info.mheight = geometry.height() / 4;
  XRRSetMonitor(ownDisplay, DefaultRootWindow(ownDisplay), &info);
  XSync(ownDisplay, False);
}

void XTestDisplay::deleteMonitor(const char* name) {
  XRRDeleteMonitor(ownDisplay, DefaultRootWindow(ownDisplay), XInternAtom(ownDisplay, name, False));
  XSync(ownDisplay, False);
}

void XTestDisplay::stop() {
  if (ownDisplay) {
    XCloseDisplay(ownDisplay);
    ownDisplay = nullptr;
  }
  // The waitpid reaps the child, and zeroing the pid makes a repeated stop() harmless.
  if (serverPid > 0) {
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);
    serverPid = 0;
  }
}

bool XTestDisplay::available() {
  return ownDisplay != nullptr;
}
QString XTestDisplay::skipReason() {
  return reason;
}
Display* XTestDisplay::display() {
  return ownDisplay;
}

}  // namespace fluzz::test
