/*
 * Builds the settings dialog with its helpers on the stack, loads it before showing it, and blocks
 * in a nested event loop until the dialog signals Closed.
 */
#include "settings/settings_dialog.h"

#include <QtCore/QEventLoop>

#include "forms/event_pump.h"
#include "platform/file_chooser.h"
#include "platform/qt_pointer_query.h"
#include "platform/rect_animator.h"
#include "platform/shell_open.h"
#include "settings/tessal_p.h"
#include "startup/tessal_b.h"

namespace tessal {

void ShowSettingsDialogModal(TessalB& b) {
  // Declared before the dialog so that they outlive it: locals are destroyed in reverse order, and
  // the animator is built on pump.
  EventPump pump;
  QtPointerQuery pointer;
  QtWindowRectQuery rects;
  OutlineRectAnimator animator(pump);
  QtFileChooser files;
  DesktopShellOpen shell;
  TessalP dialog(b, {pointer, rects, animator, files, shell, pump});
  dialog.Load();
  // Modal with no owner: the only window that takes input until it has closed.
  dialog.setWindowModality(Qt::ApplicationModal);
  QEventLoop wait;
  QObject::connect(&dialog, &TessalP::Closed, &wait, &QEventLoop::quit);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  wait.exec();
}

}  // namespace tessal
