#include "ui/large_image.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace tessal {

QImage NewLargeImage(int width, int height) {
  constexpr size_t kPage = size_t{2} << 20;
  const size_t bytes = width > 0 && height > 0
                           ? static_cast<size_t>(width) * static_cast<size_t>(height) * 4
                           : 0;
  // Small or impossible sizes, and a failed allocation, get the toolkit's own image.
  void* memory = nullptr;
  const size_t rounded = (bytes + kPage - 1) / kPage * kPage;
  if (bytes >= kPage && static_cast<uint64_t>(width) * 4 <= INT32_MAX)
    memory = std::aligned_alloc(kPage, rounded);
  if (!memory) return QImage(width, height, QImage::Format_RGB32);
  // Only a hint: without it, or where the kernel says no, the pages are the usual ones.
  (void)madvise(memory, rounded, MADV_HUGEPAGE);
  QImage image(static_cast<uchar*>(memory), width, height, width * 4, QImage::Format_RGB32,
               [](void* p) { std::free(p); }, memory);
  if (image.isNull()) std::free(memory);
  return image;
}

}  // namespace tessal
