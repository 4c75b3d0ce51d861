#pragma once
// Pixels in memory the kernel may back with 2 MB pages: the wave reads a frame's rows all
// across a picture, and with 4 KB pages each of those rows is another translation to look
// up and another place where the processor's prefetcher stops. Move-only.

#include <cstddef>
#include <cstdint>

namespace tessal {

class PixelBuffer {
 public:
  PixelBuffer() = default;
  // `count` pixels, contents undefined; empty when the memory cannot be had.
  explicit PixelBuffer(size_t count);
  ~PixelBuffer() { Free(pixels_); }
  PixelBuffer(PixelBuffer&& other) noexcept : pixels_(other.pixels_), count_(other.count_) {
    other.pixels_ = nullptr;
    other.count_ = 0;
  }
  PixelBuffer& operator=(PixelBuffer&& other) noexcept;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  uint32_t* data() { return pixels_; }
  const uint32_t* data() const { return pixels_; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // Hands the memory over (the buffer is empty after); give it back with Free.
  uint32_t* Release();
  static void Free(void* pixels);

 private:
  uint32_t* pixels_ = nullptr;
  size_t count_ = 0;
};

}  // namespace tessal
