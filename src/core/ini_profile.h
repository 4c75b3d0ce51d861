#pragma once
// The settings file: an INI reader and writer on code page 932 bytes. The text logic
// (namespace ini) is plain C++ on byte strings so it can be fuzzed and tested directly;
// IniProfile adds the file system (whole-file read, atomic replace).

#include <optional>
#include <string>
#include <string_view>

#include "platform/profile.h"

namespace tessal {

namespace ini {

// Names compare without regard to ASCII letter case; the second byte of a double-byte
// code page 932 character is compared exactly (it may fall in the ASCII letter range).
bool NamesEqual(std::string_view a, std::string_view b);

// The value of `key` in the first section named `section`, blanks around it removed
// and one pair of matching surrounding quotes dropped; nullopt when the section or the
// key is missing. Lines end in LF or CRLF; a UTF-8 byte-order mark at the start is
// skipped; lines before the first section, and lines without '=', hold no keys; of
// duplicate keys the first counts.
std::optional<std::string> FindValue(std::string_view content, std::string_view section,
                                     std::string_view key);

// `content` with key=value set in `section`: an existing key's line is replaced in
// place, a new key goes after the last line of the first such section, a new section
// goes at the end. Each text is taken up to its first NUL. Nothing else in the
// content changes. nullopt when a text cannot be stored (a line break, an empty key, a
// key with '=' or starting with '[', a section with ']').
std::optional<std::string> SetValue(std::string_view content, std::string_view section,
                                    std::string_view key, std::string_view value);

}  // namespace ini

// The real profile functions on a file on disk.
class IniProfile : public Profile {
 public:
  std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                       std::string_view fallback, size_t size,
                                       std::string_view path) override;
  // Writes a temporary file beside the target and renames it over the target, so the
  // file is either the old or the new one; a file that exists but cannot be read is
  // left alone (false).
  bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                  std::string_view value, std::string_view path) override;
};

}  // namespace tessal
