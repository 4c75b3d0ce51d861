/*
 * Turns text into bytes that the code page 932 side can hold, and back into the same bytes.
 * ToExactAnsi converts, converts back and compares; a text that fails this or an earlier test goes
 * through MarkBytes. FromExactAnsi looks for the marker first and undoes whichever form it finds.
 */
#include "core/text/exact_ansi.h"

#include <cstdint>

#include "core/text/cp932.h"

namespace tessal {

namespace {

// '%' is left out because it opens an escape, blanks and quotes because a profile reader trims
// them, so a marked text passes SurvivesProfile.
bool Plain(unsigned char c) { return c > 0x20 && c < 0x7F && c != '%' && c != '"' && c != '\''; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// "Café" becomes "<utf-8>Caf%C3%A9".
std::string MarkBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(kExactMarker);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (Plain(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

bool IsMarked(std::string_view ansi) { return ansi.substr(0, kExactMarker.size()) == kExactMarker; }

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, cp = c & 0x07;
    } else {
      // A lead byte cannot be 80..BF (continuation bytes), C0 or C1 (overlong forms only) or
      // F5..FF (beyond U+10FFFF).
      return false;
    }
    for (size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E3 80 9C gives 3, then 0xC0, then 0x301C.
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are no UTF-8.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

bool SurvivesProfile(std::string_view v) {
  for (const char ch : v)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
  if (v.empty()) return true;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (blank(v.front()) || blank(v.back())) return false;
  // A single quote character on its own is no pair, hence the length test.
  return !(v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front());
}

std::string ToExactAnsi(std::string_view text, ExactUse use) {
  if (!IsMarked(text) && (use == ExactUse::kText || SurvivesProfile(text)) && IsValidUtf8(text)) {
    std::string ansi = Utf8ToCp932(text);
    // A character that became '?' on the way out does not come back, so the comparison fails and
    // the text is marked.
    if (Cp932ToUtf8(ansi) == text) return ansi;
  }
  return MarkBytes(text);
}

std::string FromExactAnsi(std::string_view ansi) {
  if (!IsMarked(ansi)) return Cp932ToUtf8(ansi);
  std::string out;
  ansi.remove_prefix(kExactMarker.size());
  for (size_t i = 0; i < ansi.size(); ++i) {
    int hi = 0, lo = 0;
    // An incomplete or non-hex escape, such as "%4" at the end, is copied as it stands.
    if (ansi[i] == '%' && i + 2 < ansi.size() && (hi = HexValue(ansi[i + 1])) >= 0 &&
        (lo = HexValue(ansi[i + 2])) >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += ansi[i];
    }
  }
  return out;
}

}  // namespace tessal
