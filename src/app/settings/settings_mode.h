#pragma once

namespace tessal {
class TessalB;

// Shows Tessal_P modally with no owner; returns when it has closed.
void ShowSettingsDialogModal(TessalB& b);

}  // namespace tessal
