#include "saver/saver_window.h"

#include "startup/tessal_b.h"

#include <cstdio>

namespace tessal {

// Placeholder until the saver window lands.
void LoadSaverWindow(TessalB& b) {
  std::fputs("tessal: the saver window is not built yet\n", stderr);
  b.Platform().process.EndNow(1);
}

}  // namespace tessal
