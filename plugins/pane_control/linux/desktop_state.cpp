#include "desktop_state.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <vector>

// After Qt: Xlib defines macros (None, Bool, Status) that Qt's headers also use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace pane_control {

namespace {

Display* x11Display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// The atoms of a window's _NET_WM_STATE.
std::vector<Atom> windowState(Display* display, ::Window window, Atom stateAtom) {
  std::vector<Atom> atoms;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, stateAtom, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (type == XA_ATOM && format == 32) {
      const auto* values = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items as longs
      for (unsigned long i = 0; i < count; ++i) atoms.push_back(static_cast<Atom>(values[i]));
    }
    XFree(data);
  }
  return atoms;
}

// Ignores errors about windows that went away between the event and the request.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

void setSkipTaskbar(QWindow* window, bool skip) {
  Display* display = x11Display();
  if (!display || !window) return;
  const auto id = static_cast<::Window>(window->winId());
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom skipTaskbar = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
  const Atom skipPager = XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False);

  // The window manager keeps the state of a managed window and changes it on request.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = state;
  event.xclient.format = 32;
  event.xclient.data.l[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
  event.xclient.data.l[1] = static_cast<long>(skipTaskbar);
  event.xclient.data.l[2] = static_cast<long>(skipPager);
  event.xclient.data.l[3] = 1;  // a normal application asks
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);

  // Without a window manager the window's own property is the state.
  std::vector<Atom> atoms = windowState(display, id, state);
  std::erase_if(atoms, [&](Atom a) { return a == skipTaskbar || a == skipPager; });
  if (skip) {
    atoms.push_back(skipTaskbar);
    atoms.push_back(skipPager);
  }
  std::vector<long> values(atoms.begin(), atoms.end());
  XChangeProperty(display, id, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
  XFlush(display);
}

FullScreenWatcher::FullScreenWatcher(QWindow* own, Report report) : _own(own), _report(std::move(report)) {}

FullScreenWatcher::~FullScreenWatcher() {
  if (_started && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FullScreenWatcher::start() {
  if (_started) return true;
  Display* display = x11Display();
  if (!display) return false;
  _root = DefaultRootWindow(display);
  _activeAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  _stateAtom = XInternAtom(display, "_NET_WM_STATE", False);
  _fullScreenAtom = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  // Keep whatever this connection already asks of the root window (the toolkit's own events).
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, _root, &attributes);
  XSelectInput(display, _root, attributes.your_event_mask | PropertyChangeMask);
  XFlush(display);
  QCoreApplication::instance()->installNativeEventFilter(this);
  _started = true;
  recheck();
  return true;
}

bool FullScreenWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
  if ((notify->window == _root && notify->atom == _activeAtom) ||
      (_active != 0 && notify->window == _active && notify->atom == _stateAtom))
    recheck();
  return false;  // the toolkit sees every event as before
}

void FullScreenWatcher::recheck() {
  Display* display = x11Display();
  if (!display) return;
  auto* previousHandler = XSetErrorHandler(ignoreErrors);
  ::Window active = 0;
  {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, _root, _activeAtom, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
      if (type == XA_WINDOW && format == 32 && count == 1)
        active = static_cast<::Window>(*reinterpret_cast<long*>(data));
      XFree(data);
    }
  }
  const ::Window own = _own ? static_cast<::Window>(_own->winId()) : 0;
  if (active != _active) {
    // Follow the state of the new active window (a video that goes full screen while active).
    if (active != 0 && active != own) XSelectInput(display, active, PropertyChangeMask);
    _active = active;
  }
  bool fullScreen = false;
  if (active != 0 && active != own) {
    const std::vector<Atom> atoms = windowState(display, active, _stateAtom);
    fullScreen = std::find(atoms.begin(), atoms.end(), static_cast<Atom>(_fullScreenAtom)) != atoms.end();
  }
  XSync(display, False);
  XSetErrorHandler(previousHandler);
  if (fullScreen == _fullScreen) return;
  _fullScreen = fullScreen;
  if (_report) _report(fullScreen);
}

}  // namespace pane_control
