// Tessal.scr: the screen-saver command line of Windows (/s, empty, /c, /p HWND) on the
// Win32 windows of this folder.
#include <cctype>
#include <cstdio>
#include <string>

#include "core/cp932.h"
#include "core/printable_text.h"
#include "win32/media_control.h"
#include "win32/preview_window.h"
#include "win32/saver_window.h"
#include "win32/system_services.h"

namespace {

// The mode letter: the argument text's second character, upper case.
std::string ModeLetter(const std::string& args) {
  if (args.size() < 2) return {};
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(args[1]))));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace tessal;
  using namespace tessal::win32;
  Win32Process process;
  Win32WindowFinder windows;
  Win32SystemParameters system;
  Win32Cursor cursor;
  Win32InstanceLock instance;

  const std::string args = process.ArgumentText();
  const std::string letter = ModeLetter(args);
  // The lock first, so two starts in the same instant cannot both pass the search. The
  // saver and the dialog keep it for their life; the other modes only look.
  const bool keeps = args.empty() || letter == "S" || letter == "C";
  if (!(keeps ? instance.TryAcquire() : instance.IsFree())) return 0;
  const bool saverOpen = windows.FindWindowA(Utf8ToCp932("Tessal_Main")) != 0;
  const bool dialogOpen = windows.FindWindowA(Utf8ToCp932("Tessalの設定")) != 0;
  if (saverOpen || dialogOpen) return 0;

  if (letter == "P") return RunPreview(args);
  if (!args.empty() && letter != "S") {
    std::fprintf(stderr,
                 "Tessal: unknown mode \"%s\"; use /s (saver), /c (settings), /p HANDLE "
                 "(preview) or no argument\n",
                 PrintableText(args).c_str());
    return 2;
  }
  const bool saverMode = letter == "S";
  if (saverMode) {
    cursor.ShowCursor(false);
    system.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, -1, nullptr, 0);
  }
  // What LoadSettings leaves without a settings file.
  SettingsRecord settings;
  settings.MaxSwell = 30;
  settings.PhaseStep = 5;
  settings.SwellHold = 1;
  Win32MediaControl media;
  SaverWindow saver(system, settings, media, saverMode);
  // The end is at once: destroying a full-screen topmost window first costs Wine two
  // seconds of waiting for the X server before the screen is given back.
  process.EndNow(saver.Run());
}
