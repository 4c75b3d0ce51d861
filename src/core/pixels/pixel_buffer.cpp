/*
 * Owns pixels whose memory comes from AllocatePixelMemory and must go back through Free, also
 * after Release. A count of 0, one too large or a failed allocation leaves the buffer empty.
 */
#include "core/pixels/pixel_buffer.h"

#include <limits>

#include "core/pixels/pixel_memory.h"

namespace tessal {

PixelBuffer::PixelBuffer(size_t count) {
  if (count == 0 || count > std::numeric_limits<size_t>::max() / 8) return;
  const size_t bytes = count * sizeof(uint32_t);
  void* memory = AllocatePixelMemory(bytes);
  if (!memory) return;
  pixels_ = static_cast<uint32_t*>(memory);
  count_ = count;
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  // Without this test, assigning a buffer to itself would free the pixels it goes on holding.
  if (this != &other) {
    Free(pixels_);
    pixels_ = other.pixels_;
    count_ = other.count_;
    other.pixels_ = nullptr;
    other.count_ = 0;
  }
  return *this;
}

uint32_t* PixelBuffer::Release() {
  uint32_t* p = pixels_;
  pixels_ = nullptr;
  count_ = 0;
  return p;
}

void PixelBuffer::Free(void* pixels) { FreePixelMemory(pixels); }

}  // namespace tessal
