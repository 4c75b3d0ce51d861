#pragma once
// SkipTaskbar, NameInUtf8: X11 window hints of the settings dialog.

#include <optional>

#include "x11/frame_extents.h"

class QWidget;

namespace tessal {

// Keeps a top-level window out of the taskbar (and the pager) on X11: the window-state
// hints are set on the native window before it is first mapped. Does nothing on other
// platforms or once the window is shown.
void SkipTaskbar(QWidget& window);

// WM_NAME as UTF-8 where Qt could only store it as STRING (a locale such as C has no
// encoding for the caption, and Latin-1 STRING then shows mojibake in window managers
// that read WM_NAME). _NET_WM_NAME is already UTF-8. Call once the native window exists.
void NameInUtf8(QWidget& window);

// The frame the window manager will put round `window` (not yet shown), asked of it
// before the first show; nothing without a window manager that answers.
std::optional<FrameExtents> WindowManagerFrame(QWidget& window);

}  // namespace tessal
