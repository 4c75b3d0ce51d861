/*
 * Copies the built-in landscape into one gapless block of 32-bit pixels.
 */
#include "app/saver/landscape_pixels.h"

#include <cstring>

#include "ui/landscape.h"

namespace tessal {

std::vector<uint32_t> LandscapePixels(int32_t width, int32_t height) {
  const QImage picture = BuiltInPhoto(QSize(width, height));
  std::vector<uint32_t> out;
  // The copy reads exactly height rows of width pixels, so any other picture size returns empty.
  if (picture.width() != width || picture.height() != height) return out;
  out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Row by row, since QImage decides its own row stride.
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                picture.constScanLine(y), static_cast<size_t>(width) * 4);
  return out;
}

}  // namespace tessal
