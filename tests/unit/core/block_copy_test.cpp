#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/pixels/block_copy.h"

namespace tessal {
namespace {

// A buffer with a guard band on every side (a stride wider than the width and spare
// rows), so a write outside the view shows.
struct Guarded {
  static constexpr uint32_t kGuard = 0xDEADBEEF;
  Guarded(int32_t width, int32_t height, uint32_t fill)
      : w(width), h(height), stride(width + 6), mem(size_t(height + 6) * size_t(width + 6), kGuard) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) at(x, y) = fill == 0 ? Code(x, y) : fill;
  }
  static uint32_t Code(int32_t x, int32_t y) { return 0x01000000u | uint32_t(x) << 12 | uint32_t(y); }
  uint32_t& at(int32_t x, int32_t y) { return mem[(y + 3) * stride + x + 3]; }
  PixelView view() { return {&at(0, 0), w, h, stride}; }
  bool GuardIntact() const {
    for (int32_t y = -3; y < h + 3; ++y)
      for (int32_t x = -3; x < w + 3; ++x)
        if ((x < 0 || y < 0 || x >= w || y >= h) && mem[(y + 3) * stride + x + 3] != kGuard) return false;
    return true;
  }
  int32_t w, h;
  ptrdiff_t stride;
  std::vector<uint32_t> mem;
};

struct CopyCase {
  const char* name;
  int32_t dx, dy, w, h, sx, sy;
};

// Source 10x8 with distinct pixels; destination 12x9 filled with 7. Every target pixel
// must hold either 7 (not copied) or exactly its source pixel, and copied iff both the
// source and the target pixel lie inside.
TEST(BlockCopy, CopiesExactlyThePixelsInsideBothSurfaces) {
  const CopyCase cases[] = {
      {"inside", 2, 3, 4, 4, 1, 1},
      {"past right and bottom", 9, 6, 16, 16, 5, 4},
      {"target above left", -5, -7, 16, 16, 0, 0},
      {"source above left", 0, 0, 16, 16, -4, -3},
      {"large negative shift", -30000, -30000, 16, 16, 1, 1},
      {"far outside", 1 << 30, 5, 16, 16, 0, 0},
      {"near the 32-bit limits", std::numeric_limits<int32_t>::max() - 3, 0, 16, 16,
       std::numeric_limits<int32_t>::min(), 0},
      {"empty", 1, 1, 0, 5, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Guarded src(10, 8, 0), dst(12, 9, 7);
    ASSERT_TRUE(BlockCopy(dst.view(), c.dx, c.dy, c.w, c.h, src.view(), c.sx, c.sy));
    EXPECT_TRUE(dst.GuardIntact());
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const int64_t i = int64_t{x} - c.dx, j = int64_t{y} - c.dy;
        const int64_t sx = c.sx + i, sy = c.sy + j;
        const bool copied = i >= 0 && j >= 0 && i < c.w && j < c.h && sx >= 0 && sy >= 0 &&
                            sx < 10 && sy < 8;
        const uint32_t want = copied ? Guarded::Code(int32_t(sx), int32_t(sy)) : 7u;
        ASSERT_EQ(dst.at(x, y), want) << "at " << x << "," << y;
      }
  }
}

TEST(BlockCopy, OverlappingCopyWithinOneBufferMovesTheOriginal) {
  for (const int shift : {2, -2}) {
    Guarded b(8, 8, 0);
    const Guarded orig(8, 8, 0);
    ASSERT_TRUE(BlockCopy(b.view(), 2 + shift, 2 + shift, 4, 4, b.view(), 2, 2));
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(b.at(2 + shift + x, 2 + shift + y), Guarded::Code(2 + x, 2 + y));
  }
}

TEST(BlockCopy, RefusesMalformedInput) {
  Guarded src(4, 4, 0), dst(4, 4, 7);
  EXPECT_FALSE(BlockCopy(dst.view(), 0, 0, -1, 2, src.view(), 0, 0));
  PixelView narrow = dst.view();
  narrow.stride = 2;  // rows would overlap
  EXPECT_FALSE(BlockCopy(narrow, 0, 0, 2, 2, src.view(), 0, 0));
  EXPECT_FALSE(BlockCopy(PixelView{nullptr, 4, 4, 4}, 0, 0, 2, 2, src.view(), 0, 0));
  EXPECT_EQ(dst.at(0, 0), 7u);
}

}  // namespace
}  // namespace tessal
