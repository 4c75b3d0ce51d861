/*
 * Turns the command line into a ModeOptions and lays it over loaded settings. ParseModeOptions
 * splits each argument into name and value, TakeValue converts the value by the kind in the
 * option's table row and stores it through that row's function, and the drawing target is settled
 * once the arguments are read. ApplyModeOptions then writes just the given overrides into a
 * SettingsRecord, whose sound file MusicFileProblem can check. The usage text comes from the same
 * table. Failures are handed back as text, not printed.
 */
#include "displaymode/mode_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/music/background_music.h"
#include "core/settings/settings_record.h"
#include "core/text/printable_text.h"

namespace tessal {

namespace {

// A whole decimal number from `low` to `high`, nothing else in the text.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  // "12x" leaves `stop` short of the end, and a number too big for int sets `ec`; from_chars skips
  // no blanks and takes no plus sign.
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
  // Asks the open descriptor, not the path again, so the answer is about the file just opened. A
  // directory opens for reading too and is turned down here.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular ? std::string() : "not a regular file";
}

using Kind = ModeOption::Kind;

// -music's values, one per MusicKind in its order.
constexpr const char* kMusicChoices = "none|cd|file";
// One more than the bars: "none|cd|file" has two, so 3.
constexpr int CountChoices(const char* choices) {
  int n = 1;
  for (; *choices; ++choices) n += *choices == '|';
  return n;
}
// The index of a choice is stored as the MusicKind, so a kind added without its choice stops the
// build. This compares the number, not the order.
static_assert(CountChoices(kMusicChoices) == kMusicKinds);

// Number and Choice rows must set `store`, Text rows `storeText`: TakeValue calls them without a
// null test. The limits keep the casts to int16_t exact. -window-id, -root and -help have no row,
// as they are handled by name.
constexpr ModeOption kOptions[] = {
    {"-max-swell", "N", Kind::Number, kModeSwellMin, kModeSwellMax, "1 to 100",
     "the waves' maximum swell, 1 to 100 (the dialog offers 20 to 50)",
     [](ModeOptions& o, int n) { o.maxSwell = static_cast<int16_t>(n); }},
    {"-music", kMusicChoices, Kind::Choice, 0, 0, "",
     "the music: none, the audio CD, or the sound file",
     [](ModeOptions& o, int choice) { o.bgmKind = static_cast<int16_t>(choice); }},
    {"-repeat", "N", Kind::Number, 0, kModeRepeatMax, "1 to 99",
     "the CD track to play over and over, 1 to 99; 0 the whole disc",
     [](ModeOptions& o, int n) { o.bgmRepeat = static_cast<int16_t>(n); }},
    {"-file", "PATH", Kind::Text, 0, 0, "", "the MP3 or WAV file that -music file plays", nullptr,
     [](ModeOptions& o, const std::string& path) { o.bgmFile = path; }},
    {"-fps", "N", Kind::Number, kModeFpsMin, kModeFpsMax, "1 to 1000",
     "frames a second, 1 to 1000 (default: the display's refresh rate)",
     [](ModeOptions& o, int n) { o.fps = n; }},
};

const ModeOption* FindOption(const std::string& name) {
  for (const ModeOption& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

// The index of `value` among the '|'-separated choices, or -1.
int ChoiceIndex(const std::string& choices, const std::string& value) {
  int index = 0;
  size_t from = 0;
  while (true) {
    const size_t bar = choices.find('|', from);
    // Compares a whole piece, so "fil" does not match "file". For "cd" in "none|cd|file" the first
    // piece (0 to 4) differs, the second (5 to 7) matches, and the index is 1.
    if (choices.compare(from, bar == std::string::npos ? std::string::npos : bar - from, value) == 0)
      return index;
    if (bar == std::string::npos) return -1;
    from = bar + 1;
    ++index;
  }
}

// One option that takes a value: stores it in `options`, or says why not in `error`.
bool TakeValue(const std::string& name, const std::string& value, ModeOptions& options,
               std::string& error) {
  if (name == "-window-id") {
    const auto id = ParseWindowId(value);
    if (!id) {
      error = "not a window id: " + Quoted(value);
      return false;
    }
    // The last true marks a preview. As with the settings options, a repeated option replaces the
    // earlier value.
    options.target = ModeTarget{false, *id, true};
    return true;
  }
  // Dereferenced without a test: call this only with names that TakesValue accepts.
  const ModeOption& o = *FindOption(name);
  switch (o.kind) {
    case Kind::Number: {
      const auto n = WholeNumber(value, o.low, o.high);
      if (!n) {
        error = name + ": " + Quoted(value) + " is not a whole number from " +
                std::to_string(o.low) + " to " + std::to_string(o.high);
        return false;
      }
      o.store(options, *n);
      return true;
    }
    case Kind::Choice: {
      const int choice = ChoiceIndex(o.value, value);
      if (choice < 0) {
        std::string list = o.value;
        // Replaces one bar per turn until none is left: "none, cd, file".
        for (size_t bar; (bar = list.find('|')) != std::string::npos;) list.replace(bar, 1, ", ");
        error = name + ": " + Quoted(value) + " is not one of " + list;
        return false;
      }
      o.store(options, choice);
      return true;
    }
    case Kind::Text:
      if (value.empty()) {
        error = name + ": no path given";
        return false;
      }
      o.storeText(options, value);
      return true;
  }
  return false;
}

bool TakesValue(const std::string& name) { return name == "-window-id" || FindOption(name); }

}  // namespace

std::string MusicFileProblem(const SettingsRecord& settings) {
  if (settings.Music() != MusicKind::File) return {};
  const std::string& path = settings.BgmFile;
  std::string why = Unreadable(path);
  // The extension is looked at only when the file could be opened, so the more basic reason is the
  // one reported.
  if (why.empty() && FileKind(path) != "MP3" && FileKind(path) != "WAV")
    why = "not an .mp3 or .wav file";
  return why.empty() ? why : "cannot play " + Quoted(path) + ": " + why;
}

std::optional<uint32_t> ParseWindowId(const std::string& text) {
  std::string digits = text;
  int base = 10;
  // More than two characters are required, so a bare "0x" stays decimal and fails at its 'x'.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
    base = 16;
  }
  // Ten digits hold the largest 32-bit number, 4294967295. Leading zeros count towards the limit,
  // in hexadecimal too.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (const char ch : digits) {
    // The <cctype> functions are undefined for negative values, which a plain char can have.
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
    // Checked after each digit, so the value before a step fits 32 bits and the 64-bit product
    // cannot overflow. "0x1F" gives 1, then 1 * 16 + 15 = 31; 4294967296 is refused at its last
    // digit.
    if (value > UINT32_MAX) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::span<const ModeOption> ModeOptionTable() { return kOptions; }

std::string ModeUsage() {
  std::string usage =
      "usage: tessal-mode [-window-id ID | -root] [options]\n"
      "Draws the Tessal waves into the window ID (decimal or 0x-hexadecimal), into the\n"
      "window named by XSCREENSAVER_WINDOW, or onto the root window. It ends on SIGTERM\n"
      "or SIGINT and when its window is destroyed.\n"
      "\n"
      "Options override Tessal.ini (the settings of \"tessal /c\") for this run:\n";
  const auto line = [&](std::string option, const std::string& help) {
    // Pads to column 20 so that the help texts line up, with at least one space after a longer
    // option. "-music none|cd|file" has 19 characters and just fits.
    option.resize(std::max<size_t>(option.size() + 1, 20), ' ');
    usage += "  " + option + help + "\n";
  };
  for (const ModeOption& o : kOptions) line(std::string(o.name) + " " + o.value, o.help);
  line("-help", "this text");
  return usage;
}

std::optional<ModeOptions> ParseModeOptions(const std::vector<std::string>& args,
                                            const char* screensaverWindow, std::string& error) {
  ModeOptions options;
  bool root = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // Takes off one dash, so "--fps" is looked up as "-fps", while "---fps" stays unknown.
    if (arg.rfind("--", 0) == 0) arg.erase(0, 1);
    std::optional<std::string> inlineValue;
    // Splits at the first '=', so "-file=a=b" gives the path "a=b". "-file=" gives an empty value
    // and does not reach for the next argument.
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg.erase(eq);
    }
    if ((arg == "-h" || arg == "-help") && !inlineValue) {
      // Returns before a target is looked for, so help works without a window. A bad argument
      // ahead of it still fails first.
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
        // Takes the next argument as it stands, even with a leading dash, and steps over it so the
        // loop does not read it as an option.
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

  // Only -window-id has set a target by now; -root is just noted in `root`, because the
  // environment variable goes before it.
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
  // Must follow the overrides: -music may have chosen the sound file, and -file may have supplied
  // the missing path.
  if (settings.Music() == MusicKind::File && settings.BgmFile.empty())
    settings.SetMusic(MusicKind::None);
}

}  // namespace tessal
