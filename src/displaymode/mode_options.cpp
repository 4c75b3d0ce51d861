#include "displaymode/mode_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/background_music.h"
#include "core/settings_record.h"
#include "core/printable_text.h"

namespace tessal {

namespace {

// A whole decimal number from `low` to `high`, nothing else in the text.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || stop != end || value < low || value > high)
    return std::nullopt;
  return value;
}

// Control characters in what is echoed become '?': one line, no escape sequences.
std::string Quoted(const std::string& text) {
  // Appended, not joined with +: GCC 12 warns falsely (-Wrestrict) on the joined form.
  std::string out(1, '"');
  out += PrintableText(text);
  out += '"';
  return out;
}

// Empty when the path names a regular file this user can open for reading, else why not.
// O_NONBLOCK: a FIFO named here must not hold the start.
std::string Unreadable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular ? std::string() : "not a regular file";
}

// One option that takes a value: stores it in `options`, or says why not in `error`.
bool TakeValue(const std::string& name, const std::string& value, ModeOptions& options,
               std::string& error) {
  const auto number = [&](int low, int high) {
    const auto n = WholeNumber(value, low, high);
    if (!n)
      error = name + ": " + Quoted(value) + " is not a whole number from " + std::to_string(low) +
              " to " + std::to_string(high);
    return n;
  };
  if (name == "-window-id") {
    const auto id = ParseWindowId(value);
    if (!id) {
      error = "not a window id: " + Quoted(value);
      return false;
    }
    options.target = ModeTarget{false, *id, true};
  } else if (name == "-max-swell") {
    const auto n = number(kModeSwellMin, kModeSwellMax);
    if (!n) return false;
    options.maxSwell = static_cast<int16_t>(*n);
  } else if (name == "-repeat") {
    const auto n = number(0, kModeRepeatMax);
    if (!n) return false;
    options.bgmRepeat = static_cast<int16_t>(*n);
  } else if (name == "-fps") {
    const auto n = number(kModeFpsMin, kModeFpsMax);
    if (!n) return false;
    options.fps = *n;
  } else if (name == "-music") {
    if (value == "none") {
      options.bgmKind = 0;
    } else if (value == "cd") {
      options.bgmKind = 1;
    } else if (value == "file") {
      options.bgmKind = 2;
    } else {
      error = "-music: " + Quoted(value) + " is not one of none, cd, file";
      return false;
    }
  } else {  // -file
    if (value.empty()) {
      error = "-file: no path given";
      return false;
    }
    options.bgmFile = value;
  }
  return true;
}

bool TakesValue(const std::string& name) {
  for (const char* known : {"-window-id", "-max-swell", "-music", "-repeat", "-file", "-fps"})
    if (name == known) return true;
  return false;
}

}  // namespace

std::string MusicFileProblem(const SettingsRecord& settings) {
  if (settings.Music() != MusicKind::File) return {};
  const std::string& path = settings.BgmFile;
  std::string why = Unreadable(path);
  if (why.empty() && FileKind(path) != "MP3" && FileKind(path) != "WAV")
    why = "not an .mp3 or .wav file";
  return why.empty() ? why : "cannot play " + Quoted(path) + ": " + why;
}

std::optional<uint32_t> ParseWindowId(const std::string& text) {
  std::string digits = text;
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
    base = 16;
  }
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (const char ch : digits) {
    const auto c = static_cast<unsigned char>(ch);
    unsigned digit = 0;
    if (std::isdigit(c)) {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(c)) {
      digit = static_cast<unsigned>(std::tolower(c) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * static_cast<unsigned>(base) + digit;
    if (value > UINT32_MAX) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::string ModeUsage() {
  return "usage: tessal-mode [-window-id ID | -root] [options]\n"
         "Draws the Tessal waves into the window ID (decimal or 0x-hexadecimal), into the\n"
         "window named by XSCREENSAVER_WINDOW, or onto the root window. It ends on SIGTERM\n"
         "or SIGINT and when its window is destroyed.\n"
         "\n"
         "Options override Tessal.ini (the settings of \"tessal /c\") for this run:\n"
         "  -max-swell N        the waves' maximum swell, 1 to 100 (the dialog offers 20 to 50)\n"
         "  -music none|cd|file the music: none, the audio CD, or the sound file\n"
         "  -repeat N           the CD track to play over and over, 1 to 99; 0 the whole disc\n"
         "  -file PATH          the MP3 or WAV file that -music file plays\n"
         "  -fps N              frames a second, 1 to 1000 (default: the display's refresh rate)\n"
         "  -help               this text\n";
}

std::optional<ModeOptions> ParseModeOptions(const std::vector<std::string>& args,
                                            const char* screensaverWindow, std::string& error) {
  ModeOptions options;
  bool root = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg.rfind("--", 0) == 0) arg.erase(0, 1);
    std::optional<std::string> inlineValue;
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg.erase(eq);
    }
    if ((arg == "-h" || arg == "-help") && !inlineValue) {
      options.help = true;
      return options;
    }
    if (arg == "-root" && !inlineValue) {
      root = true;
    } else if (TakesValue(arg)) {
      std::string value;
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        error = arg == "-window-id" ? "-window-id needs a window id" : arg + " needs a value";
        return std::nullopt;
      }
      if (!TakeValue(arg, value, options, error)) return std::nullopt;
    } else {
      error = "unknown argument " + Quoted(args[i]);
      return std::nullopt;
    }
  }

  if (options.target) {
    // -window-id given: it wins.
  } else if (screensaverWindow && *screensaverWindow) {
    const auto id = ParseWindowId(screensaverWindow);
    if (!id) {
      error = std::string("XSCREENSAVER_WINDOW is not a window id: \"") + screensaverWindow + "\"";
      return std::nullopt;
    }
    options.target = ModeTarget{false, *id};
  } else if (root) {
    options.target = ModeTarget{true, 0};
  } else {
    error = "no window to draw into: give -window-id ID or -root, or set XSCREENSAVER_WINDOW";
    return std::nullopt;
  }
  return options;
}

void ApplyModeOptions(const ModeOptions& options, SettingsRecord& settings) {
  if (options.maxSwell) settings.MaxSwell = *options.maxSwell;
  if (options.bgmKind) settings.BgmKind = *options.bgmKind;
  if (options.bgmRepeat) settings.BgmRepeat = *options.bgmRepeat;
  if (options.bgmFile) settings.BgmFile = *options.bgmFile;
  if (settings.Music() == MusicKind::File && settings.BgmFile.empty())
    settings.SetMusic(MusicKind::None);
}

}  // namespace tessal
