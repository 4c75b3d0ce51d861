#include "displaymode/mode_options.h"

#include <cctype>

namespace tessal {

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
  return "usage: tessal-mode [-window-id ID | -root]\n"
         "Draws the Tessal waves into the window ID (decimal or 0x-hexadecimal), into the\n"
         "window named by XSCREENSAVER_WINDOW, or onto the root window. It ends on SIGTERM\n"
         "or SIGINT and when its window is destroyed.\n";
}

std::optional<ModeOptions> ParseModeOptions(const std::vector<std::string>& args,
                                            const char* screensaverWindow, std::string& error) {
  ModeOptions options;
  bool root = false;
  std::optional<uint32_t> window;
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
    } else if (arg == "-window-id") {
      std::string value;
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        error = "-window-id needs a window id";
        return std::nullopt;
      }
      window = ParseWindowId(value);
      if (!window) {
        error = "not a window id: \"" + value + "\"";
        return std::nullopt;
      }
    } else {
      error = "unknown argument \"" + args[i] + "\"";
      return std::nullopt;
    }
  }

  if (window) {
    options.target = ModeTarget{false, *window};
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

}  // namespace tessal
