#include <gtest/gtest.h>

#include <wayland-client.h>

#include <array>
#include <cstring>
#include <vector>

#include "wayland/screen_copy.h"

namespace tessal {
namespace {

// A copy of 2 x 2 pixels as the compositor lays it out: rows of `stride` bytes, each
// pixel four bytes in memory order b0 b1 b2 b3.
std::vector<uint8_t> Copy(int32_t stride, const std::vector<std::array<uint8_t, 4>>& pixels) {
  std::vector<uint8_t> bytes(static_cast<size_t>(stride) * 2, 0xEE);
  for (size_t i = 0; i < pixels.size(); ++i)
    std::memcpy(bytes.data() + (i / 2) * stride + (i % 2) * 4, pixels[i].data(), 4);
  return bytes;
}

TEST(PixelsFromCopy, EachFormatGivesOpaqueRgbRowsTopFirst) {
  // Red, green / blue, white in each format's memory order; alpha bytes left at 0, as a
  // compositor may send them.
  const std::vector<std::array<uint8_t, 4>> bgra = {
      {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
  const std::vector<std::array<uint8_t, 4>> rgba = {
      {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {255, 255, 255, 0}};
  const std::vector<uint32_t> want = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const std::vector<uint32_t> flipped = {0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00};
  struct Case {
    uint32_t format;
    const std::vector<std::array<uint8_t, 4>>& memory;
    int32_t stride;
    bool yInverted;
    const std::vector<uint32_t>& result;
  };
  for (const Case& c : {Case{WL_SHM_FORMAT_XRGB8888, bgra, 8, false, want},
                        Case{WL_SHM_FORMAT_ARGB8888, bgra, 12, false, want},
                        Case{WL_SHM_FORMAT_XBGR8888, rgba, 8, false, want},
                        Case{WL_SHM_FORMAT_ABGR8888, rgba, 16, false, want},
                        Case{WL_SHM_FORMAT_XRGB8888, bgra, 12, true, flipped}}) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", stride " << c.stride
                                    << (c.yInverted ? ", y-inverted" : ""));
    const std::vector<uint8_t> bytes = Copy(c.stride, c.memory);
    const auto image = PixelsFromCopy(bytes.data(), 2, 2, c.stride, c.format, c.yInverted);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pixels, c.result);
  }
}

TEST(PixelsFromCopy, AFormatItCannotReadOrARowShorterThanTheWidthGivesNothing) {
  const std::vector<uint8_t> bytes(64, 0);
  EXPECT_FALSE(PixelsFromCopy(bytes.data(), 2, 2, 8, WL_SHM_FORMAT_RGB565, false));
  EXPECT_FALSE(PixelsFromCopy(bytes.data(), 2, 2, 4, WL_SHM_FORMAT_XRGB8888, false));
  EXPECT_FALSE(PixelsFromCopy(nullptr, 2, 2, 8, WL_SHM_FORMAT_XRGB8888, false));
}

}  // namespace
}  // namespace tessal
