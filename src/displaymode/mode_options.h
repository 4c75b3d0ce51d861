#pragma once
// The command line of the display mode: where to draw. Daemons hand the window over
// either as an option or in XSCREENSAVER_WINDOW.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessal {

struct ModeTarget {
  bool root = false;     // draw onto the root window
  uint32_t window = 0;   // otherwise this window
};

struct ModeOptions {
  bool help = false;
  std::optional<ModeTarget> target;  // empty with help
};

// Reads the arguments (without the program name). An explicit -window-id wins; then a set
// XSCREENSAVER_WINDOW (`screensaverWindow`, null when unset), also under -root, since
// that is how the daemon names its virtual root; then -root. Options take one or two
// leading dashes, and a value either as the next argument or after '='. Returns nullopt
// with a one-line reason in `error` for anything it cannot use.
std::optional<ModeOptions> ParseModeOptions(const std::vector<std::string>& args,
                                            const char* screensaverWindow, std::string& error);

// A window id as decimal or 0x-hexadecimal text; nullopt unless it is all digits, not 0
// and fits 32 bits.
std::optional<uint32_t> ParseWindowId(const std::string& text);

// The usage text.
std::string ModeUsage();

}  // namespace tessal
