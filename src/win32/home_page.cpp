/*
 * Chooses the home-page address: the configured one if given, otherwise a file URL built from the
 * program's own path, which HomePageAddress without arguments looks up.
 */
#include "win32/home_page.h"

#include "win32/wide_text.h"
#include "win32/windows_api.h"

#ifndef TESSAL_HOME_PAGE
#define TESSAL_HOME_PAGE ""
#endif

namespace tessal::win32 {

namespace {

bool Plain(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // '%', '#' and '?' are absent because they have a meaning of their own in a URL and must be
  // encoded.
  return std::string_view("-._~/:!$&'()*+,;=@").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string HomePageAddress(std::string_view configured, std::string_view programPath) {
  if (!configured.empty()) return std::string(configured);
  const size_t slash = programPath.find_last_of("\\/");
  // A path without a separator, such as the empty one passed when the lookup fails, gives no
  // address.
  if (slash == std::string_view::npos) return {};
  const std::string readme = std::string(programPath.substr(0, slash + 1)) + "README.md";
  const DWORD attributes = GetFileAttributesW(Wide(readme).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  std::string url = "file:///";
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : readme) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      url += '/';
    } else if (Plain(c)) {
      url += ch;
    } else {
      // Two hex digits for each byte: a blank, 0x20, becomes %20.
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::string HomePageAddress() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return HomePageAddress(TESSAL_HOME_PAGE, "");
    // A result equal to the buffer size means the path was cut, so the buffer doubles and the call
    // is repeated.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return HomePageAddress(TESSAL_HOME_PAGE, Utf8(path));
}

}  // namespace tessal::win32
