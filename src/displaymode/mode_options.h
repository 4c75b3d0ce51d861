#pragma once
// The command line of the display mode: where to draw, and the settings of this run.
// Daemons hand the window over either as an option or in XSCREENSAVER_WINDOW; the
// settings options (as XScreenSaver's settings dialog writes them from tessal-mode.xml)
// override what Tessal.ini holds, for this run only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessal {

struct SettingsRecord;

struct ModeTarget {
  bool root = false;     // draw onto the root window
  uint32_t window = 0;   // otherwise this window
  // Handed over by -window-id: a daemon's preview pane (its settings dialog), not its
  // full-screen run, which names its window by -root or XSCREENSAVER_WINDOW.
  bool preview = false;
};

// What the options accept. The dialog's slider offers 20 to 50; the option takes any
// swell the waves can show in a session.
inline constexpr int kModeSwellMin = 1;
inline constexpr int kModeSwellMax = 100;
inline constexpr int kModeRepeatMax = 99;  // an audio CD has at most 99 tracks
inline constexpr int kModeFpsMin = 1;
inline constexpr int kModeFpsMax = 1000;

struct ModeOptions {
  bool help = false;
  std::optional<ModeTarget> target;  // empty with help
  // Overrides of the settings file; empty where the option was not given.
  std::optional<int16_t> maxSwell;
  std::optional<int16_t> bgmKind;    // a MusicKind
  std::optional<int16_t> bgmRepeat;  // 0 the whole disc
  std::optional<std::string> bgmFile;
  std::optional<int> fps;            // frames a second instead of the display's refresh
};

// One settings option: declared once in the table, which the parser, -help and the test
// that holds the .xml, the man page and the README to it all read.
struct ModeOption {
  enum class Kind { Number, Choice, Text };
  const char* name;   // with one dash
  const char* value;  // the value as -help writes it: "N", "none|cd|file", "PATH"
  Kind kind;
  int low = 0;        // Number: the values taken
  int high = 0;
  const char* range;  // Number: how every text says the range ("1 to 100")
  const char* help;   // the rest of its -help line
  // Number and Choice (the choice's index in `value`); Text.
  void (*store)(ModeOptions&, int) = nullptr;
  void (*storeText)(ModeOptions&, const std::string&) = nullptr;
};
std::span<const ModeOption> ModeOptionTable();

// Reads the arguments (without the program name). An explicit -window-id wins; then a set
// XSCREENSAVER_WINDOW (`screensaverWindow`, null when unset), also under -root, since
// that is how the daemon names its virtual root; then -root. Options take one or two
// leading dashes, and a value either as the next argument or after '='. Returns nullopt
// with a one-line reason in `error` for anything it cannot use (a -file path is only
// checked to be given: whether it plays is MusicFileProblem's).
std::optional<ModeOptions> ParseModeOptions(const std::vector<std::string>& args,
                                            const char* screensaverWindow, std::string& error);

// The settings of this run: the loaded settings with the options' overrides. Sound-file
// music with no file to play falls back to none, as loading the settings does.
void ApplyModeOptions(const ModeOptions& options, SettingsRecord& settings);

// Why the sound-file music of `settings` cannot play (the file gone, unreadable, not a
// regular file, neither MP3 nor WAV); empty when it can, or when no sound file is chosen.
std::string MusicFileProblem(const SettingsRecord& settings);

// A window id as decimal or 0x-hexadecimal text; nullopt unless it is all digits, not 0
// and fits 32 bits.
std::optional<uint32_t> ParseWindowId(const std::string& text);

// The usage text.
std::string ModeUsage();

}  // namespace tessal
