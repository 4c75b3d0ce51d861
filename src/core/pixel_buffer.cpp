/*
 * Holds 32-bit pixels in memory from malloc or aligned_alloc. std::free gives back either kind, so
 * Free needs no record of which branch supplied the block.
 */
#include "core/pixel_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>
#include <new>

namespace tessal {

namespace {
constexpr size_t kLargePage = size_t{2} << 20;
}

PixelBuffer::PixelBuffer(size_t count) {
  // Dividing by 8, not by the pixel size of 4, leaves room for the rounding below as well: neither
  // sum can wrap.
  if (count == 0 || count > std::numeric_limits<size_t>::max() / 8) return;
  const size_t bytes = count * sizeof(uint32_t);
  void* memory = nullptr;
  if (bytes >= kLargePage) {
    // aligned_alloc wants a multiple of the alignment: 3 MB becomes 4 MB, exactly 2 MB stays.
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    memory = std::aligned_alloc(kLargePage, rounded);
    // Only a hint: without it, or where the kernel says no, the pages are the usual ones.
    if (memory) (void)madvise(memory, rounded, MADV_HUGEPAGE);
  } else {
    memory = std::malloc(bytes);
  }
  if (!memory) return;
  pixels_ = static_cast<uint32_t*>(memory);
  count_ = count;
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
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

void PixelBuffer::Free(void* pixels) { std::free(pixels); }

}  // namespace tessal
