#pragma once
// The captions of the program's two top-level windows. The mode dispatch finds a running
// saver or dialog by them (so a second start does nothing), and the tests find the
// windows by them: the windows and the search must use the same text.

namespace tessal {

inline constexpr const char* kSaverCaption = "Tessal_Main";     // the saver window, on X11 and Wayland
inline constexpr const char* kDialogCaption = "Tessalの設定";   // the settings dialog (UTF-8)

}  // namespace tessal
