#include "core/startup/mode_dispatch.h"

#include <algorithm>
#include <cstdio>

#include "core/startup/window_captions.h"
#include "core/text/cp932.h"
#include "core/text/printable_text.h"

namespace tessal {

namespace {

// A second settings start finds the dialog that is open, perhaps minimised or under
// other windows: the user asked for it, so it comes to the front before this start ends.
void BringDialogToFront(WindowFinder& windows, uint32_t dialog) {
  if (dialog != 0) windows.BringToFront(dialog);
}

}  // namespace

void DispatchMode(TessalB& b, ModeWindows& windows) {
  StartupPlatform& p = b.Platform();
  // The lock first, so two starts in the same instant cannot both pass the search. The
  // saver and the dialog keep it for their life; the other modes only look.
  if (p.instance) {
    const std::string& args = p.process.ArgumentText();
    const std::string letter = ModeLetter(args);
    const bool keeps = args.empty() || letter == "S" || letter == "C";
    if (!(keeps ? p.instance->TryAcquire() : p.instance->IsFree())) {
      if (letter == "C") BringDialogToFront(p.windows, p.windows.FindWindowA(Utf8ToCp932(kDialogCaption)));
      p.process.EndNow(0);
    }
  }
  // Both searches run, as a plain Or would run them.
  const bool saverOpen = p.windows.FindWindowA(Utf8ToCp932(kSaverCaption)) != 0;
  const uint32_t dialog = p.windows.FindWindowA(Utf8ToCp932(kDialogCaption));
  if (saverOpen || dialog != 0) {
    if (ModeLetter(p.process.ArgumentText()) == "C") BringDialogToFront(p.windows, dialog);
    p.process.EndNow(0);
  }

  if (ModeLetter(p.process.ArgumentText()) == "P") {
    windows.RunPreview(p.process.ArgumentText());
    return;
  }

  b.LoadSettings();

  if (ModeLetter(p.process.ArgumentText()) == "C") {
    windows.ShowSettingsModal();
    p.process.EndNow(0);
  }

  if (!p.process.ArgumentText().empty() && ModeLetter(p.process.ArgumentText()) != "S") {
    std::fprintf(stderr,
                 "tessal: unknown mode \"%s\"; use /s (saver), /c (settings), /p HANDLE "
                 "(preview) or no argument\n",
                 PrintableText(p.process.ArgumentText()).c_str());
    p.process.EndNow(2);
  }

  if (ModeLetter(p.process.ArgumentText()) == "S") {
    p.cursor.ShowCursor(false);
    b.SetSaverStopped(false);
  }

  windows.LoadSaver();
}

std::string ModeLetter(std::string_view argumentText) {
  // Characters, not bytes: skip the first UTF-8 sequence, take the second.
  size_t i = 0;
  auto seqLen = [&](size_t at) {
    const auto c = static_cast<unsigned char>(argumentText[at]);
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, argumentText.size() - at);
  };
  if (argumentText.empty()) return {};
  i += seqLen(0);
  if (i >= argumentText.size()) return {};
  std::string letter(argumentText.substr(i, seqLen(i)));
  if (letter.size() == 1 && letter[0] >= 'a' && letter[0] <= 'z')
    letter[0] = static_cast<char>(letter[0] - 'a' + 'A');
  return letter;
}

}  // namespace tessal
