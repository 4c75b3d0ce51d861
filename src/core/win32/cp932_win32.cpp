#include "core/text/cp932.h"

#include <windows.h>

namespace tessal {

namespace {

std::wstring Wide(UINT codePage, DWORD flags, std::string_view in) {
  if (in.empty()) return {};
  const int n = MultiByteToWideChar(codePage, flags, in.data(), static_cast<int>(in.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, in.data(), static_cast<int>(in.size()), out.data(), n);
  return out;
}

std::string Narrow(UINT codePage, DWORD flags, std::wstring_view in) {
  if (in.empty()) return {};
  const int n = WideCharToMultiByte(codePage, flags, in.data(), static_cast<int>(in.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, in.data(), static_cast<int>(in.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
size_t Utf8Length(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8) return 4;
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

bool Cp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

// One character at a time, so that each one code page 932 cannot hold (or a broken UTF-8
// sequence) becomes one '?', never a look-alike (no best fit).
std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = std::min(utf8.size() - i, Utf8Length(static_cast<unsigned char>(utf8[i])));
    const std::string_view unit = utf8.substr(i, n);
    i += n;
    if (n == 1 && static_cast<unsigned char>(unit[0]) < 0x80) {
      out += unit[0];
      continue;
    }
    const std::wstring w = Wide(CP_UTF8, MB_ERR_INVALID_CHARS, unit);
    BOOL lost = FALSE;
    std::string bytes;
    if (!w.empty()) {
      const int m = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()),
                                        nullptr, 0, nullptr, &lost);
      if (m > 0 && !lost) bytes = Narrow(932, WC_NO_BEST_FIT_CHARS, w);
    }
    out += bytes.empty() ? std::string("?") : bytes;
  }
  return out;
}

// Bytes that are not valid code page 932 become U+FFFD, one per lead-and-trail pair or
// stray byte, as the other build does.
std::string Cp932ToUtf8(std::string_view cp932) {
  const std::wstring whole = Wide(932, MB_ERR_INVALID_CHARS, cp932);
  if (!whole.empty() || cp932.empty()) return Narrow(CP_UTF8, 0, whole);
  std::wstring w;
  for (size_t i = 0; i < cp932.size();) {
    const size_t n = Cp932Lead(static_cast<unsigned char>(cp932[i])) && cp932.size() - i >= 2 ? 2 : 1;
    const std::wstring one = Wide(932, MB_ERR_INVALID_CHARS, cp932.substr(i, n));
    w += one.empty() ? std::wstring(1, L'\xFFFD') : one;
    i += n;
  }
  return Narrow(CP_UTF8, 0, w);
}

}  // namespace tessal
