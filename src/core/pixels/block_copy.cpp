/*
 * Copies and fills rectangles in 32-bit pixel views. Both functions first check the views; the
 * copy then clips in offsets relative to the requested rectangle, so one range serves source and
 * target, and picks a row order that survives overlap.
 */
#include "core/pixels/block_copy.h"

#include <algorithm>
#include <cstring>

namespace tessal {

namespace {
template <typename View>
bool WellFormed(const View& v) {
  if (v.width < 0 || v.height < 0) return false;
  // An empty view passes even with a null pointer, since no pixel of it is ever touched.
  if (v.width == 0 || v.height == 0) return true;
  return v.pixels != nullptr && v.stride >= v.width;
}
}  // namespace

bool BlockCopy(const PixelView& dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
               const ConstPixelView& src, int32_t sx, int32_t sy) {
  if (!WellFormed(dst) || !WellFormed(src) || w < 0 || h < 0) return false;
  // 64-bit bounds: coordinates near the 32-bit limits must not wrap into the buffers.
  const int64_t i0 = std::max<int64_t>({0, -int64_t{sx}, -int64_t{dx}});
  // With dx = -3, w = 10, sx = 0 and a target 5 wide, i0 is 3 and i1 at most 8: source columns 3
  // to 7 land on 0 to 4.
  const int64_t i1 = std::min<int64_t>({w, int64_t{src.width} - sx, int64_t{dst.width} - dx});
  const int64_t j0 = std::max<int64_t>({0, -int64_t{sy}, -int64_t{dy}});
  const int64_t j1 = std::min<int64_t>({h, int64_t{src.height} - sy, int64_t{dst.height} - dy});
  if (i0 >= i1 || j0 >= j1) return true;
  const size_t bytes = static_cast<size_t>(i1 - i0) * sizeof(uint32_t);
  const uint32_t* s = src.pixels + (sy + j0) * src.stride + (sx + i0);
  uint32_t* d = dst.pixels + (dy + j0) * dst.stride + (dx + i0);
  const int64_t rows = j1 - j0;
  const bool overlap = src.pixels == dst.pixels;
  if (overlap && d > s) {
    // Moving down within one buffer: walk the rows from the bottom.
    for (int64_t j = rows - 1; j >= 0; --j) std::memmove(d + j * dst.stride, s + j * src.stride, bytes);
  } else if (overlap) {
    // Top down, a row is read before an upward copy overwrites it; memmove covers the overlap
    // within a row.
    for (int64_t j = 0; j < rows; ++j) std::memmove(d + j * dst.stride, s + j * src.stride, bytes);
  } else {
    for (int64_t j = 0; j < rows; ++j) std::memcpy(d + j * dst.stride, s + j * src.stride, bytes);
  }
  return true;
}

void FillPixels(const PixelView& dst, uint32_t value) {
  if (!WellFormed(dst)) return;
  for (int32_t y = 0; y < dst.height; ++y) std::fill_n(dst.pixels + y * dst.stride, dst.width, value);
}

}  // namespace tessal
