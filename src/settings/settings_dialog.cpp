#include "settings/settings_dialog.h"

#include "startup/tessal_b.h"

#include <cstdio>

namespace tessal {

// Placeholder until the settings dialog lands.
void ShowSettingsDialogModal(TessalB& b) {
  std::fputs("tessal: the settings dialog is not built yet\n", stderr);
  b.Platform().process.EndNow(1);
}

}  // namespace tessal
