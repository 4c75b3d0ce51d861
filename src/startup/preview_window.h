#pragma once
#include <string_view>

namespace tessal {
class TessalB;

// Preview mode: embeds Tessal_R in the host window named by the argument text and shows
// it; returns with the window shown. A handle that names no window ends the process
// with a message on standard error.
void RunPreviewWindow(TessalB& b, std::string_view argumentText);

}  // namespace tessal
