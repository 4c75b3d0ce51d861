/*
 * Runs the settings dialog as one blocking call: the helpers it works with live on this stack
 * frame, and a local event loop holds the function until the dialog signals Closed.
 */
#include "app/settings/settings_mode.h"

#include <QtCore/QEventLoop>

#include "ui/event_pump.h"
#include "ui/file_chooser.h"
#include "ui/pointer_query.h"
#include "ui/zoom_outline.h"
#include "ui/shell_open.h"
#include "app/settings/settings_dialog.h"
#include "core/settings/settings_file.h"

namespace tessal {

void ShowSettingsDialogModal(TessalB& b) {
  EventPump pump;
  QtPointerQuery pointer;
  QtWindowRectQuery rects;
  OutlineRectAnimator animator(pump);
  QtFileChooser files;
  DesktopShellOpen shell;
  // Declared after the helpers, so it is destroyed before them.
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
