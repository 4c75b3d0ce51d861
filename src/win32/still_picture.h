#pragma once
// A picture built into Tessal.scr (pictures.rc), decoded by the imaging component into
// 32-bit pixels GDI draws (the preview's still).

#include <cstdint>
#include <vector>

namespace tessal::win32 {

struct StillPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // rows top down, 0x00RRGGBB
  bool Empty() const { return pixels.empty(); }
};

// The RCDATA resource `id` of this program, decoded; empty when it cannot be read.
StillPicture LoadStillPicture(int id);

}  // namespace tessal::win32
