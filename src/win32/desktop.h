#pragma once
// The desktop as the saver sees it: the virtual screen's rectangle, its monitors (from
// the virtual screen's top left) and a photograph of it taken from the screen DC.

#include "win32/windows_api.h"

#include <cstdint>
#include <vector>

#include "core/pixels/block_copy.h"
#include "core/wave/monitor_layout.h"

namespace tessal::win32 {

struct DesktopArea {
  int32_t x = 0, y = 0, width = 0, height = 0;  // the virtual screen
  std::vector<Monitor> monitors;                // relative to (x, y), the primary flagged
};

DesktopArea LearnDesktop();

// A 32-bit top-down DIB section: pixels GDI can draw from and the core can read.
class DibPicture {
 public:
  DibPicture() = default;
  DibPicture(int32_t width, int32_t height);
  ~DibPicture();
  DibPicture(const DibPicture&) = delete;
  DibPicture& operator=(const DibPicture&) = delete;

  bool Empty() const { return bits_ == nullptr; }
  HBITMAP Bitmap() const { return bitmap_; }
  PixelView Pixels() { return {bits_, width_, height_, width_}; }
  ConstPixelView Pixels() const { return {bits_, width_, height_, width_}; }
  // The BITMAPINFO SetDIBitsToDevice takes for these pixels.
  const BITMAPINFO& Info() const { return info_; }

 private:
  int32_t width_ = 0, height_ = 0;
  uint32_t* bits_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  BITMAPINFO info_{};
};

// BitBlt of the screen DC's `area` into `picture` (its size); false when GDI refused, the
// picture then white.
bool Photograph(const DesktopArea& area, DibPicture& picture);

}  // namespace tessal::win32
