#pragma once
// Tessal_P on Win32, the settings dialog "Tessalの設定": its gradient, the swell slider
// (a scroll bar), the music marks, the repeat box, the file chooser (GetOpenFileNameW),
// the Command buttons drawn by their owner on the core's face arithmetic, and save and
// cancel. The values and the save are the core's (dialog_logic).

#include <functional>
#include <string>

#include "core/settings/settings_record.h"
#include "win32/windows_api.h"

namespace tessal::win32 {

// What Save does: 0 when written, else the errno of the first write that failed.
using SaveAction = std::function<int(int sliderValue, const std::string& repeatText)>;

// Shows the dialog modally; returns once it has closed. Without a save action the Save
// button is disabled.
void RunSettingsDialog(SettingsRecord& settings, const std::string& settingsPath, const SaveAction& save);

// The dialog's client size in pixels (its background picture, 5820 x 6000 twips).
inline constexpr int kDialogClientWidth = 388;
inline constexpr int kDialogClientHeight = 400;

}  // namespace tessal::win32
