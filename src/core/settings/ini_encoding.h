#pragma once
// The forms a settings file's text comes in: code page 932 bytes (what the Windows
// program writes), UTF-8, and UTF-16 in either byte order (what Notepad's "Unicode" and
// Windows PowerShell write). A file is read in its form and written back in it.
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/ini_text.h"

namespace tessal::ini {

enum class FileForm { kCp932, kUtf8, kUtf16Le, kUtf16Be };

struct DecodedFile {
  FileForm form = FileForm::kCp932;
  // Code page 932 bytes for kCp932, else UTF-8 (a UTF-16 byte-order mark becomes the
  // UTF-8 one, so it comes back on the write).
  std::string text;
};

// UTF-16 with a byte-order mark, or without one where the text is plainly UTF-16 (no
// NUL character, and most characters ASCII with a zero byte beside them); else UTF-8
// where it looks UTF-8 (LooksUtf8); else code page 932. nullopt for UTF-16 that breaks
// its own rules (an odd length, a lone surrogate).
std::optional<DecodedFile> DecodeFile(std::string_view bytes);

// The bytes of `text` in `form`; nullopt when UTF-8 text meant for UTF-16 is no UTF-8.
std::optional<std::string> EncodeFile(FileForm form, std::string_view text);

inline Encoding EncodingOf(FileForm form) {
  return form == FileForm::kCp932 ? Encoding::kCp932 : Encoding::kUtf8;
}

}  // namespace tessal::ini
