#pragma once
// Tessal_R on Win32: the preview inside the host window that the display settings hand
// over on the command line (/p HWND), of the host's client size, ending with the host.

#include <optional>
#include <string_view>

#include "win32/windows_api.h"

namespace tessal::win32 {

// The host handle: the argument text from its fourth character on, as a leading decimal
// number rounded half to even to 32 bits; nullopt when it does not fit.
std::optional<int32_t> PreviewHost(std::string_view argumentText);

// Shows the preview in the host named by the argument text and runs until the host (and
// with it the preview) is gone; the exit status. A handle that names no window ends with
// a message on standard error and status 2.
int RunPreview(std::string_view argumentText);

}  // namespace tessal::win32
