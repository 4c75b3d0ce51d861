// Wiring of the real platform layer and the three mode windows; the logic lives in
// the libraries (core/settings/settings_file.h and the mode windows in app/).
#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ui/fonts.h"
#include "ui/toolkit_translation.h"
#include "ui/qt_messages.h"
#include "ui/qt_platform.h"
#include "core/settings/ini_profile.h"
#include "posix/posix_file_store.h"
#include "posix/flock_instance_lock.h"
#include "x11/linux_process.h"
#include "x11/cursor.h"
#include "x11/saver_flags.h"
#include "x11/screen_check.h"
#include "x11/window_finder.h"
#include "resources_init.h"
#include "app/saver/saver_mode.h"
#include "app/settings/settings_mode.h"
#include "app/preview/preview_window.h"
#include "core/settings/settings_file.h"
#include "core/startup/mode_dispatch.h"
#include "app/saver/wayland_saver.h"
#include "wayland/wayland_connection.h"

namespace {

// Whether an X server accepts a connection (tested here because Qt aborts when it
// cannot connect).
bool XDisplayAvailable() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool ok = c && !xcb_connection_has_error(c);
  if (c) xcb_disconnect(c);
  return ok;
}

// What keeps the windows from being drawn on the X screen; empty when nothing does (or
// the server cannot be reached, which Qt then reports).
std::string XScreenProblem() {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  std::string problem;
  if (c && !xcb_connection_has_error(c)) problem = tessal::X11ScreenProblem(c, screen);
  if (c) xcb_disconnect(c);
  return problem;
}

// The display system TESSAL_DISPLAY forces ("x11", "wayland"); unset or empty, the
// session's own: Wayland where the compositor offers what the saver needs, else X11.
enum class DisplaySystem { Session, X11, Wayland, Bad };

DisplaySystem ForcedDisplaySystem() {
  const char* v = std::getenv("TESSAL_DISPLAY");
  if (!v || !*v) return DisplaySystem::Session;
  if (std::strcmp(v, "x11") == 0) return DisplaySystem::X11;
  if (std::strcmp(v, "wayland") == 0) return DisplaySystem::Wayland;
  return DisplaySystem::Bad;
}

// The mode windows on Qt. The application object is made when the first window is
// needed, so the modes that show nothing run without a display. QT_QPA_PLATFORM is not
// theirs to follow: a session that exports it for other programs would otherwise get a
// plain window instead of the saver.
class QtModeWindows : public tessal::ModeWindows {
 public:
  QtModeWindows(tessal::TessalB& b, tessal::X11Cursor& cursor, char* programName)
      : b_(b), cursor_(cursor), program_(programName) {}

  void RunPreview(std::string_view argumentText) override {
    // The preview is embedded in an X11 window named by its handle.
    const DisplaySystem forced = Forced();
    if (forced == DisplaySystem::Wayland ||
        (forced == DisplaySystem::Session && !XDisplayAvailable() && WaylandSession())) {
      std::fputs("tessal: the preview (/p) needs an X11 display; this Wayland session has none\n",
                 stderr);
      b_.Platform().process.EndNow(1);
    }
    EnsureApplication(false);
    tessal::RunPreviewWindow(b_, argumentText);
  }
  void ShowSettingsModal() override {
    EnsureApplication(true);
    tessal::ShowSettingsDialogModal(b_);
  }
  void LoadSaver() override {
    // On a Wayland compositor the saver draws on its own surfaces: an X11 client there
    // could neither photograph the desktop nor cover it.
    const DisplaySystem forced = Forced();
    if (forced != DisplaySystem::X11) {
      if (auto wayland = tessal::WaylandConnection::Connect()) {
        const std::string missing = wayland->Missing();
        if (missing.empty()) {
          EnsureCoreApplication();
          tessal::LoadWaylandSaver(b_, std::move(wayland), cursor_.Counter() < 0);
          return;
        }
        if (forced == DisplaySystem::Wayland || !XDisplayAvailable()) {
          std::fprintf(stderr,
                       "tessal: this Wayland compositor offers no %s, which the saver needs\n",
                       missing.c_str());
          b_.Platform().process.EndNow(1);
        }
      } else if (forced == DisplaySystem::Wayland) {
        NoWayland();
      }
    }
    EnsureApplication(false);
    tessal::LoadSaverWindow(b_);
  }

  int Exec() {
    if (!app_) return 0;
    return QCoreApplication::exec();
  }

 private:
  static bool WaylandSession() { return tessal::WaylandConnection::Connect() != nullptr; }

  DisplaySystem Forced() {
    const DisplaySystem forced = ForcedDisplaySystem();
    if (forced == DisplaySystem::Bad) {
      std::fprintf(stderr, "tessal: TESSAL_DISPLAY is \"%s\"; it may be x11 or wayland\n",
                   std::getenv("TESSAL_DISPLAY"));
      b_.Platform().process.EndNow(2);
    }
    return forced;
  }

  void NoWayland() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
      std::fprintf(stderr, "tessal: no Wayland compositor answers at WAYLAND_DISPLAY \"%s\"\n",
                   wayland);
    else
      std::fputs("tessal: no Wayland compositor (WAYLAND_DISPLAY is not set)\n", stderr);
    b_.Platform().process.EndNow(1);
  }

  void NoDisplay() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
      std::fprintf(stderr,
                   "tessal: no Wayland compositor answers at WAYLAND_DISPLAY \"%s\", and "
                   "the X display cannot be opened\n",
                   wayland);
    else
      std::fputs("tessal: cannot open the X display (is DISPLAY set?)\n", stderr);
    b_.Platform().process.EndNow(1);
  }

  // `waylandToo`: without an X display, a window may open on Qt's Wayland platform.
  void EnsureApplication(bool waylandToo) {
    if (app_) return;
    // The window functions speak X11 (window ids, grabs), so X11 it is where there is
    // one, through XWayland in a Wayland session.
    const DisplaySystem forced = Forced();
    tessal::QtPlatform platform = tessal::QtPlatform::Xcb;
    if (forced == DisplaySystem::X11 || (forced == DisplaySystem::Session && XDisplayAvailable())) {
      if (!XDisplayAvailable()) NoDisplay();
    } else if (waylandToo) {
      if (!WaylandSession()) NoDisplay();
      platform = tessal::QtPlatform::Wayland;
    } else {
      NoDisplay();
    }
    if (platform == tessal::QtPlatform::Xcb) {
      const std::string problem = XScreenProblem();
      if (!problem.empty()) {
        std::fprintf(stderr, "tessal: %s\n", problem.c_str());
        b_.Platform().process.EndNow(1);
      }
    }
    const std::string missing = tessal::QtPlatformProblem(platform);
    if (!missing.empty()) {
      std::fprintf(stderr, "tessal: %s\n", missing.c_str());
      b_.Platform().process.EndNow(1);
    }
    // Qt sees only the program name and the platform: the screen-saver arguments are
    // not its options.
    args_ = std::make_unique<tessal::QtPlatformArguments>(program_, platform);
    {
      tessal::QtPlatformStartGuard guard("tessal", platform);
      app_ = std::make_unique<QApplication>(args_->Argc(), args_->Argv());
    }
    InitCommon();
    tessal::InstallFontSubstitutions();
    translation_ = std::make_unique<tessal::ToolkitTranslation>();
    cursor_.Apply();
  }

  // The Wayland saver needs timers, sockets and pictures, no Qt windows.
  void EnsureCoreApplication() {
    if (app_) return;
    app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    InitCommon();
  }

  static void InitCommon() { tessal::InitResources(); }

  tessal::TessalB& b_;
  tessal::X11Cursor& cursor_;
  char* program_;
  int argc_ = 1;
  char* argv_[2] = {program_, nullptr};
  std::unique_ptr<tessal::QtPlatformArguments> args_;
  std::unique_ptr<QCoreApplication> app_;
  std::unique_ptr<tessal::ToolkitTranslation> translation_;
};

}  // namespace

int main(int argc, char** argv) {
  tessal::InstallQtMessageOnce("tessal");
  tessal::LinuxProcess process(argc, argv);
  tessal::X11WindowFinder finder;
  tessal::X11SaverFlags flags;
  tessal::X11Cursor cursor;
  tessal::PosixFileStore files;
  tessal::IniProfile profile(files);
  tessal::FlockInstanceLock lock;
  tessal::TessalB b({finder, flags, cursor, profile, process, &lock});
  QtModeWindows windows(b, cursor, argc > 0 ? argv[0] : const_cast<char*>("tessal"));

  tessal::DispatchMode(b, windows);
  // DispatchMode returns in the saver and preview modes, with the window shown: from here on
  // the program lives in the window's handlers.
  return windows.Exec();
}
