// Wiring of the real platform layer and the three mode windows; the logic lives in
// the libraries (startup/tessal_b.h and the mode windows).
#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ui/fonts.h"
#include "core/ini_profile.h"
#include "x11/linux_process.h"
#include "x11/cursor.h"
#include "x11/saver_flags.h"
#include "x11/window_finder.h"
#include "resources_init.h"
#include "app/saver/saver_mode.h"
#include "app/settings/settings_mode.h"
#include "app/preview/preview_window.h"
#include "core/settings_file.h"

namespace {

// Whether Qt can open its platform: on X11 the server must accept a connection, which
// is tested here because Qt aborts when it cannot connect.
bool PlatformAvailable() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb")) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool ok = c && !xcb_connection_has_error(c);
  if (c) xcb_disconnect(c);
  return ok;
}

// The mode windows on Qt. The application object is made when the first window is
// needed, so the modes that show nothing run without a display.
class QtModeWindows : public tessal::ModeWindows {
 public:
  QtModeWindows(tessal::TessalB& b, tessal::X11Cursor& cursor, char* programName)
      : b_(b), cursor_(cursor), argv_{programName, nullptr} {}

  void RunPreview(std::string_view argumentText) override {
    EnsureApplication();
    tessal::RunPreviewWindow(b_, argumentText);
  }
  void ShowSettingsModal() override {
    EnsureApplication();
    tessal::ShowSettingsDialogModal(b_);
  }
  void LoadSaver() override {
    EnsureApplication();
    tessal::LoadSaverWindow(b_);
  }

  int Exec() {
    if (!app_) return 0;
    return QApplication::exec();
  }

 private:
  void EnsureApplication() {
    if (app_) return;
    if (!PlatformAvailable()) {
      std::fputs("tessal: cannot open the X display (is DISPLAY set?)\n", stderr);
      b_.Platform().process.EndNow(1);
    }
    // The window functions below speak X11 (window ids, grabs), so X11 it is unless
    // the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt sees only the program name: the screen-saver arguments are not its options.
    app_ = std::make_unique<QApplication>(argc_, argv_);
    tessal::InitResources();
    tessal::InstallFontSubstitutions();
    cursor_.Apply();
  }

  tessal::TessalB& b_;
  tessal::X11Cursor& cursor_;
  int argc_ = 1;
  char* argv_[2];
  std::unique_ptr<QApplication> app_;
};

}  // namespace

int main(int argc, char** argv) {
  tessal::LinuxProcess process(argc, argv);
  tessal::X11WindowFinder finder;
  tessal::X11SaverFlags flags;
  tessal::X11Cursor cursor;
  tessal::IniProfile profile;
  tessal::TessalB b({finder, flags, cursor, profile, process});
  QtModeWindows windows(b, cursor, argc > 0 ? argv[0] : const_cast<char*>("tessal"));

  b.Main(windows);
  // Main returns in the saver and preview modes, with the window shown: from here on
  // the program lives in the window's handlers.
  return windows.Exec();
}
