/*
 * Wraps pixel memory from PixelBuffer in a QImage without copying it; the image then owns the
 * memory and calls PixelBuffer::Free when its last shared copy goes.
 */
#include "ui/large_image.h"

#include <cstdint>

#include "core/pixels/pixel_buffer.h"

namespace tessal {

QImage NewLargeImage(int width, int height) {
  // Impossible sizes and a failed allocation get the toolkit's own image.
  if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * 4 > INT32_MAX)
    return QImage(width, height, QImage::Format_RGB32);
  PixelBuffer memory(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (memory.empty()) return QImage(width, height, QImage::Format_RGB32);
  uint32_t* pixels = memory.Release();
  QImage image(reinterpret_cast<uchar*>(pixels), width, height, width * 4, QImage::Format_RGB32,
               &PixelBuffer::Free, pixels);
  // A null image has not taken the memory over and will not run the cleanup function.
  if (image.isNull()) PixelBuffer::Free(pixels);
  return image;
}

}  // namespace tessal
