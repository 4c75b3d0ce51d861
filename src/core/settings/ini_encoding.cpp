/*
 * Turns the bytes of an INI file into text and back, remembering the form they came in. UTF-16 is
 * converted to UTF-8 for the caller; UTF-8 and CP932 bytes pass through unchanged, with the form
 * telling them apart. Malformed UTF-16 on the way in, or malformed UTF-8 on the way to UTF-16,
 * gives nullopt instead of a replacement character.
 */
#include "core/settings/ini_encoding.h"

#include <cstdint>

namespace tessal::ini {

namespace {

uint16_t UnitAt(std::string_view b, size_t i, bool bigEndian) {
  const auto lo = static_cast<unsigned char>(b[i + (bigEndian ? 1 : 0)]);
  const auto hi = static_cast<unsigned char>(b[i + (bigEndian ? 0 : 1)]);
  return static_cast<uint16_t>(hi << 8 | lo);
}

// The first byte carries the length in its top bits and each later one six bits of the value: 0xE9
// becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUnit(std::string& out, uint16_t u, bool bigEndian) {
  const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
  out += bigEndian ? hi : lo;
  out += bigEndian ? lo : hi;
}

// Whether BOM-less bytes are plainly UTF-16 in that byte order: an INI file is mostly
// ASCII (brackets, '=', digits, line ends), which UTF-16 pairs with a zero byte, and no
// text holds a NUL character.
bool PlainlyUtf16(std::string_view b, bool bigEndian) {
  if (b.size() < 4 || b.size() % 2) return false;
  size_t ascii = 0, other = 0;
  for (size_t i = 0; i < b.size(); i += 2) {
    const uint16_t u = UnitAt(b, i, bigEndian);
    if (u == 0) return false;
    (u < 0x80 ? ascii : other)++;
  }
  // The bytes 5B 00 61 00 read as two ASCII units in little-endian order, but as 0x5B00 and 0x6100
  // in big-endian, so one order passes.
  return ascii > other;
}

std::optional<std::string> Utf16ToUtf8(std::string_view b, bool bigEndian) {
  if (b.size() % 2) return std::nullopt;
  std::string out;
  out.reserve(b.size());
  for (size_t i = 0; i < b.size(); i += 2) {
    const uint16_t u = UnitAt(b, i, bigEndian);
    // A low surrogate is valid only after a high one, and that pair is consumed together below.
    if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 4 > b.size()) return std::nullopt;
      const uint16_t low = UnitAt(b, i + 2, bigEndian);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((u - 0xD800u) << 10) + (low - 0xDC00u));
      i += 2;
      continue;
    }
    AppendUtf8(out, u);
  }
  return out;
}

std::optional<std::string> Utf8ToUtf16(std::string_view s, bool bigEndian) {
  std::string out;
  out.reserve(s.size() * 2);
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3
                                  : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return std::nullopt;
    uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return std::nullopt;
      cp = cp << 6 | (t & 0x3F);
    }
    // The smallest value each length may carry, indexed by n. It refuses overlong forms: C0 80
    // decodes to 0, below the 0x80 that two bytes need.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    if (cp >= 0x10000) {
      // The reverse of the pairing in Utf16ToUtf8: 0x1F600 less 0x10000 is 0xF600, which splits
      // into 0x3D and 0x200, giving D83D DE00.
      AppendUnit(out, static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)), bigEndian);
      AppendUnit(out, static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)), bigEndian);
    } else {
      AppendUnit(out, static_cast<uint16_t>(cp), bigEndian);
    }
    i += n;
  }
  return out;
}

}  // namespace

std::optional<DecodedFile> DecodeFile(std::string_view bytes) {
  // A byte order mark decides before the guess does. The mark is not stripped: it goes through the
  // conversion as U+FEFF, so EncodeFile writes it back as long as the text keeps it.
  const bool le = bytes.substr(0, 2) == "\xFF\xFE" || (bytes.substr(0, 2) != "\xFE\xFF" &&
                                                       PlainlyUtf16(bytes, false));
  const bool be = !le && (bytes.substr(0, 2) == "\xFE\xFF" || PlainlyUtf16(bytes, true));
  if (le || be) {
    auto text = Utf16ToUtf8(bytes, be);
    if (!text) return std::nullopt;
    return DecodedFile{be ? FileForm::kUtf16Be : FileForm::kUtf16Le, std::move(*text)};
  }
  // Tested after UTF-16, and CP932 is what remains when nothing else fits.
  if (LooksUtf8(bytes)) return DecodedFile{FileForm::kUtf8, std::string(bytes)};
  return DecodedFile{FileForm::kCp932, std::string(bytes)};
}

std::optional<std::string> EncodeFile(FileForm form, std::string_view text) {
  if (form == FileForm::kUtf16Le || form == FileForm::kUtf16Be)
    return Utf8ToUtf16(text, form == FileForm::kUtf16Be);
  return std::string(text);
}

}  // namespace tessal::ini
