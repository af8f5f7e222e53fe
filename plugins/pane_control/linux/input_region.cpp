#include "input_region.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWindow>
#include <cmath>
#include <limits>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shapeconst.h>

namespace pane_control {
namespace {

Display* x11Display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11) return nullptr;
  Display* display = x11->display();
  // XFixes wants the client to state its version before the shape requests; Qt has done so on
  // this connection already, but Xlib's side keeps its own record.
  static bool ready = [display] {
    int eventBase = 0;
    int errorBase = 0;
    int major = 5;
    int minor = 0;
    return XFixesQueryExtension(display, &eventBase, &errorBase) &&
           XFixesQueryVersion(display, &major, &minor) && major >= 2;
  }();
  return ready ? display : nullptr;
}

short clampShort(double v) {
  return static_cast<short>(std::clamp(std::lround(v), static_cast<long>(std::numeric_limits<short>::min()),
                                       static_cast<long>(std::numeric_limits<short>::max())));
}

unsigned short clampExtent(double v) {
  return static_cast<unsigned short>(
      std::clamp(std::lround(v), 0L, static_cast<long>(std::numeric_limits<unsigned short>::max())));
}

}  // namespace

void setInputRegion(QWindow* window, const std::vector<QRect>& localRects) {
  if (!window) return;
  Display* display = x11Display();
  if (!display) {
    QRegion region;
    for (const QRect& r : localRects) region += r;
    // An empty mask means "no mask" to Qt; a 1-pixel corner outside the window keeps it empty.
    window->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    return;
  }
  // X works in device pixels.
  const double scale = window->devicePixelRatio();
  std::vector<XRectangle> rects;
  rects.reserve(localRects.size());
  for (const QRect& r : localRects) {
    if (r.isEmpty()) continue;
    rects.push_back(XRectangle{clampShort(r.x() * scale), clampShort(r.y() * scale),
                               clampExtent(r.width() * scale), clampExtent(r.height() * scale)});
  }
  XserverRegion region = XFixesCreateRegion(display, rects.data(), static_cast<int>(rects.size()));
  XFixesSetWindowShapeRegion(display, static_cast<::Window>(window->winId()), ShapeInput, 0, 0, region);
  XFixesDestroyRegion(display, region);
  XFlush(display);
}

void clearInputRegion(QWindow* window) {
  if (!window) return;
  Display* display = x11Display();
  if (!display) {
    window->setMask(QRegion());
    return;
  }
  XFixesSetWindowShapeRegion(display, static_cast<::Window>(window->winId()), ShapeInput, 0, 0, None);
  XFlush(display);
}

}  // namespace pane_control
