#pragma once
// The INI text of the settings file: finding and setting a key in code page 932 bytes,
// or in UTF-8 where the file is UTF-8. Plain C++ on byte strings, so it can be fuzzed
// and tested directly; core/settings/ini_profile.h puts it on a file.

#include <optional>
#include <string>
#include <string_view>

namespace tessal {

namespace ini {

enum class Encoding { kCp932, kUtf8 };

// A file in UTF-8: text beyond ASCII (a byte-order mark, keys, values) that is all valid
// UTF-8. The code page 932 keys never are, so every code page 932 file stays one.
bool LooksUtf8(std::string_view content);

// Names compare without regard to ASCII letter case; the second byte of a double-byte
// code page 932 character is compared exactly (it may fall in the ASCII letter range).
bool NamesEqual(std::string_view a, std::string_view b, Encoding e = Encoding::kCp932);

// The value of `key` in the first section named `section`, blanks around it removed
// and one pair of matching surrounding quotes dropped; nullopt when the section or the
// key is missing. Lines end in LF or CRLF; a UTF-8 byte-order mark at the start is
// skipped; lines before the first section, and lines without '=', hold no keys; of
// duplicate keys the first counts.
std::optional<std::string> FindValue(std::string_view content, std::string_view section,
                                     std::string_view key, Encoding e = Encoding::kCp932);

// `content` with key=value set in `section`: an existing key's line is replaced in
// place, a new key goes after the last line of the first such section, a new section
// goes at the end. Each text is taken up to its first NUL. Nothing else in the
// content changes. nullopt when a text cannot be stored (a line break, an empty key, a
// key with '=' or starting with '[', a section with ']').
std::optional<std::string> SetValue(std::string_view content, std::string_view section,
                                    std::string_view key, std::string_view value,
                                    Encoding e = Encoding::kCp932);

}  // namespace ini

}  // namespace tessal
