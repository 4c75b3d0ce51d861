#pragma once
// Start-up (the B module's Main in the program's own names): the single-instance test
// and the choice of mode from the argument text (/s the saver, /c the settings dialog,
// /p the preview, none the saver), on the TessalB that holds the settings.

#include <string>
#include <string_view>

#include "core/settings/settings_file.h"

namespace tessal {

// The windows a mode hands over to; the program wires the real ones, tests record.
class ModeWindows {
 public:
  virtual ~ModeWindows() = default;
  // Preview: embed the still picture in the host named by the argument text.
  virtual void RunPreview(std::string_view argumentText) = 0;
  // Settings: show the dialog modally; returns when it has closed.
  virtual void ShowSettingsModal() = 0;
  // Saver: load Tessal_S (its whole set-up); returns once it is shown and armed.
  virtual void LoadSaver() = 0;
};

// The mode letter of the argument text: its second character, upper case; empty when
// the text is shorter than two characters. "S" runs the saver (TessalS), "C" the
// settings dialog (TessalP), "P" the preview (TessalR): S, P and R name the windows.
std::string ModeLetter(std::string_view argumentText);

// Start-up: single-instance test, mode dispatch.
void DispatchMode(TessalB& b, ModeWindows& windows);

}  // namespace tessal
