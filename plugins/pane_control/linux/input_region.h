#pragma once

#include <QRect>
#include <vector>

class QWindow;

namespace pane_control {

// Where a window takes the pointer. On X11 this is the window's input shape, set through XFixes
// on Qt's own display connection: it changes only hit-testing, so nothing drawn is clipped and
// the compositor is not asked to reshape the window. Elsewhere (Wayland) the window mask is
// the input region.
//
// `localRects` are in the window's logical pixels relative to its top-left corner.
void setInputRegion(QWindow* window, const std::vector<QRect>& localRects);
// Back to the default: the whole window takes input.
void clearInputRegion(QWindow* window);

}  // namespace pane_control
