#pragma once
// SkipTaskbar: X11 window-state hints of the settings dialog.

class QWidget;

namespace tessal {

// Keeps a top-level window out of the taskbar (and the pager) on X11: the window-state
// hints are set on the native window before it is first mapped. Does nothing on other
// platforms or once the window is shown.
void SkipTaskbar(QWidget& window);

}  // namespace tessal
