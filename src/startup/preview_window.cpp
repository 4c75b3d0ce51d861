#include "startup/preview_window.h"

#include "startup/tessal_b.h"

#include <cstdio>

namespace tessal {

// Placeholder until the preview window lands.
void RunPreviewWindow(TessalB& b, std::string_view) {
  std::fputs("tessal: the preview window is not built yet\n", stderr);
  b.Platform().process.EndNow(1);
}

}  // namespace tessal
