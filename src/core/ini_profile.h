#pragma once
// The settings file: an INI reader and writer on code page 932 bytes, or on UTF-8 where
// the file is UTF-8. The text logic (namespace ini) is plain C++ on byte strings so it
// can be fuzzed and tested directly; IniProfile adds the file system.

#include <optional>
#include <string>
#include <string_view>

#include "platform/profile.h"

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

// Whether this user may write the file: it exists, has a write bit (a file without one
// is read-only to everyone, root included) and the system grants the write.
bool CanWrite(const std::string& path);

// Removes the temporary files of saves in `folder` whose process no longer exists
// (a save killed half-way), our own files only.
void RemoveStaleTemporaries(const std::string& folder);

// The real profile functions on a file on disk. A UTF-8 file is read in UTF-8 (values
// code page 932 cannot hold come back in the marked form of core/exact_ansi.h) and
// written back in UTF-8; other files, and new ones, are code page 932.
class IniProfile : public Profile {
 public:
  std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                       std::string_view fallback, size_t size,
                                       std::string_view path) override;
  // A writable file in a writable folder is replaced atomically (temporary file, fsync,
  // rename); one in a folder that takes no new file, or another user's, is written
  // over in place; a read-only or unreadable file is left alone. A missing folder is
  // not created. False with errno set when nothing was written.
  bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                  std::string_view value, std::string_view path) override;
};

}  // namespace tessal
