#pragma once
// The address the settings dialog's home-page label shows and opens on Win32.

#include <string>
#include <string_view>

namespace tessal::win32 {

// `configured` when the build names an address; otherwise README.md beside the program
// (`programPath`, UTF-8) as a file URL, every byte but the plain ones percent-encoded, so
// a folder with a blank, a '#', a '%' or a Japanese name still names the file; empty when
// there is no such file.
std::string HomePageAddress(std::string_view configured, std::string_view programPath);

// The address of this program.
std::string HomePageAddress();

}  // namespace tessal::win32
