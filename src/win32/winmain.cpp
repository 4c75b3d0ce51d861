// Tessal.scr: the screen-saver command line of Windows (/s, empty, /c, /p HWND) through
// the core's start-up (DispatchMode) on the Win32 services and windows of this folder.
#include "core/dialog/dialog_logic.h"
#include "core/settings/ini_profile.h"
#include "core/settings/settings_file.h"
#include "core/startup/mode_dispatch.h"
#include "win32/media_control.h"
#include "win32/preview_window.h"
#include "win32/saver_window.h"
#include "win32/settings_dialog.h"
#include "win32/system_services.h"
#include "win32/win32_file_store.h"

namespace {

using namespace tessal;
using namespace tessal::win32;

class Win32Modes final : public ModeWindows {
 public:
  Win32Modes(TessalB& b, Win32SystemParameters& system) : b_(b), system_(system) {}

  void RunPreview(std::string_view argumentText) override {
    b_.Platform().process.EndNow(win32::RunPreview(argumentText));
  }
  void ShowSettingsModal() override {
    RunSettingsDialog(b_.Settings(), b_.SettingsPath(), [this](int slider, const std::string& repeat) {
      return SaveSettings(b_, slider, repeat);
    });
  }
  void LoadSaver() override {
    // The media commands run on the music thread, which opens and closes winmm's devices.
    SaverWindow saver(system_, b_.Settings(),
                      {[] { return std::unique_ptr<MediaControl>(std::make_unique<Win32MediaControl>()); },
                       std::make_shared<Win32FileStore>(), b_.Platform().process.PathSeparator()},
                      ModeLetter(b_.Platform().process.ArgumentText()) == "S");
    // The end is at once: destroying a full-screen topmost window first costs Wine two
    // seconds of waiting for the X server before the screen is given back.
    b_.Platform().process.EndNow(saver.Run());
  }

 private:
  TessalB& b_;
  Win32SystemParameters& system_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Win32Process process;
  Win32WindowFinder windows;
  Win32SystemParameters system;
  Win32Cursor cursor;
  Win32InstanceLock instance;
  Win32FileStore files;
  IniProfile profile(files);
  TessalB b({windows, system, cursor, profile, process, &instance});
  Win32Modes modes(b, system);
  DispatchMode(b, modes);
  return 0;
}
