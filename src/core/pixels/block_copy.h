#pragma once
// Block copy between plain 32-bit pixel buffers: the BitBlt SRCCOPY of the picture
// surfaces, without Qt, so every program that composes frames can share it.

#include <cstddef>
#include <cstdint>

namespace tessal {

// A view of 32-bit pixels: row y starts at pixels + y * stride (stride counted in
// pixels, at least width). The view does not own the memory.
struct PixelView {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ptrdiff_t stride = 0;
};

struct ConstPixelView {
  const uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ptrdiff_t stride = 0;

  ConstPixelView() = default;
  ConstPixelView(const uint32_t* p, int32_t w, int32_t h, ptrdiff_t s)
      : pixels(p), width(w), height(h), stride(s) {}
  ConstPixelView(const PixelView& v)  // NOLINT: a writable view reads as well
      : pixels(v.pixels), width(v.width), height(v.height), stride(v.stride) {}
};

// Copies the w x h rectangle whose top left is (sx, sy) in src to (dx, dy) in dst.
// Clipped on both sides: a pixel is copied only when its source lies inside src and
// its target inside dst; every other target pixel keeps what it had. Source and
// destination may be the same buffer (overlap is handled). Returns false, copying
// nothing, when a view is malformed or the size is negative; a copy that lies wholly
// outside is a success that changes nothing.
bool BlockCopy(const PixelView& dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
               const ConstPixelView& src, int32_t sx, int32_t sy);

// Sets every pixel of the view to `value`.
void FillPixels(const PixelView& dst, uint32_t value);

}  // namespace tessal
