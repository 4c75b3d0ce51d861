#include "app/saver/saver_mode.h"

#include <QtCore/QCoreApplication>

#include "app/saver/saver_music.h"
#include "app/saver/saver_screen.h"
#include "app/saver/saver_window.h"
#include "core/settings/settings_file.h"

namespace tessal {

namespace {
// The window and what it stands on live as long as the process; the process ends
// through EndNow, so nothing here is ever torn down in order.
struct SaverParts {
  QtSaverScreen screen;
  EventPump pump;
  std::unique_ptr<TessalS> window;
};
}  // namespace

void LoadSaverWindow(TessalB& b) {
  auto* parts = new SaverParts;
  if (QCoreApplication::instance())
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [parts] { delete parts; });
  parts->window = std::make_unique<TessalS>(b, parts->screen, parts->pump, MakeSaverMusic);
  parts->window->Load();
}

}  // namespace tessal
