/*
 * Replaces control bytes in a copy; bytes from 0x80 up stay, keeping UTF-8 intact.
 */
#include "core/text/printable_text.h"

namespace tessal {

std::string PrintableText(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
  }
  return out;
}

}  // namespace tessal
