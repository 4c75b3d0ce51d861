#pragma once
// ShowSettingsDialogModal: the settings mode (/c and no argument) shows Tessal_P.

namespace tessal {
class TessalB;

// Shows Tessal_P modally with no owner; returns when it has closed.
void ShowSettingsDialogModal(TessalB& b);

}  // namespace tessal
