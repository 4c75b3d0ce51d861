/*
 * Makes pixel memory that this process and the compositor both see: an anonymous memory file is
 * sized, mapped here and passed on through a wl_shm pool. The caller writes through the mapping,
 * and the compositor's release event clears the busy mark and then tells the owner.
 */
#include "wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace tessal {

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int32_t width, int32_t height,
                                             int32_t stride, uint32_t format) {
  // Pixels() counts the stride in whole 32-bit values, hence the multiple of 4; 10 pixels need at
  // least 40 bytes per row.
  if (!shm || width <= 0 || height <= 0 || stride < width * 4 || stride % 4 != 0) return nullptr;
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  const int fd = memfd_create("tessal-frame", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  std::unique_ptr<ShmBuffer> b(new ShmBuffer);
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return nullptr;
  }
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  b->memory_ = memory;
  b->size_ = size;
  b->width_ = width;
  b->height_ = height;
  b->stride_ = stride;
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
  b->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
  // The buffer keeps the pool's memory; neither the pool nor the descriptor is needed.
  wl_shm_pool_destroy(pool);
  close(fd);
  static const wl_buffer_listener listener = {Released};
  // The listener keeps this bare address, so the object must stay where it is until its wl_buffer
  // is destroyed.
  wl_buffer_add_listener(b->buffer_, &listener, b.get());
  return b;
}

ShmBuffer::~ShmBuffer() {
  if (buffer_) wl_buffer_destroy(buffer_);
  if (memory_) munmap(memory_, size_);
}

PixelView ShmBuffer::Pixels() const {
  return PixelView{static_cast<uint32_t*>(memory_), width_, height_, stride_ / 4};
}

void ShmBuffer::Released(void* data, wl_buffer*) {
  auto* b = static_cast<ShmBuffer*>(data);
  // Cleared before the call, so that the callback already finds the buffer free to write.
  b->busy_ = false;
  if (b->onReleased) b->onReleased();
}

}  // namespace tessal
