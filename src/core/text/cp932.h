#pragma once
// Text inside the program is UTF-8; the settings file, window captions handed to the
// window search and media command strings are code page 932 bytes, as on the target
// systems. Conversion goes through glibc iconv ("CP932", which has the Windows
// extensions that "SHIFT_JIS" lacks).

#include <string>
#include <string_view>

namespace tessal {

// Characters that code page 932 cannot hold become '?', as the Windows conversion does.
std::string Utf8ToCp932(std::string_view utf8);

// Bytes that are not valid code page 932 become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

}  // namespace tessal
