#pragma once
// SkipTaskbar: X11 window-state hints of the settings dialog.

#include <optional>

#include "x11/frame_extents.h"

class QWidget;

namespace tessal {

// Keeps a top-level window out of the taskbar (and the pager) on X11: the window-state
// hints are set on the native window before it is first mapped. Does nothing on other
// platforms or once the window is shown.
void SkipTaskbar(QWidget& window);

// The frame the window manager will put round `window` (not yet shown), asked of it
// before the first show; nothing without a window manager that answers.
std::optional<FrameExtents> WindowManagerFrame(QWidget& window);

}  // namespace tessal
