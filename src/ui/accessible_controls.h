#pragma once
// What assistive technology (AT-SPI on Linux, through Qt's accessibility) is told about
// the forms' own controls: the skinned button as a push button named by its caption
// with a press action, a focus label as a radio button or a link with its state and a
// press, the editable combo box named by its label rather than by its text, and a form
// shown as a dialog as a dialog.

namespace tessal {

// Installs the interfaces' factory once per process; later calls do nothing.
void InstallAccessibleControls();

}  // namespace tessal
