#pragma once
// Text crossing into Windows: the program's UTF-8 as UTF-16 for the ...W functions, so
// the build works in every Windows locale.

#include <string>
#include <string_view>

namespace tessal::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace tessal::win32
