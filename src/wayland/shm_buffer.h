#pragma once
// A wl_shm buffer in its own memory file: the pixels, the wl_buffer on them, and whether
// the compositor still holds it (from attach and commit until its release event).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/pixels/block_copy.h"

struct wl_shm;
struct wl_buffer;

namespace tessal {

class ShmBuffer {
 public:
  // width x height pixels, `stride` bytes per row, in a wl_shm format; null when the
  // memory cannot be had.
  static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int32_t width, int32_t height,
                                           int32_t stride, uint32_t format);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* Buffer() const { return buffer_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Stride() const { return stride_; }
  uint8_t* Bytes() const { return static_cast<uint8_t*>(memory_); }
  // The pixels as 32-bit values (stride a multiple of 4).
  PixelView Pixels() const;

  // Held from the commit that shows it until the compositor releases it: never write it
  // then.
  bool Busy() const { return busy_; }
  void MarkBusy() { busy_ = true; }
  // Called when the compositor gives the buffer back.
  std::function<void()> onReleased;

 private:
  ShmBuffer() = default;
  static void Released(void* data, wl_buffer* buffer);

  wl_buffer* buffer_ = nullptr;
  void* memory_ = nullptr;
  size_t size_ = 0;
  int32_t width_ = 0, height_ = 0, stride_ = 0;
  bool busy_ = false;
};

}  // namespace tessal
