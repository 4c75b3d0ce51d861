#include "core/pixels/pixel_memory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace tessal {

namespace {
constexpr size_t kLargePage = size_t{2} << 20;
}

void* AllocatePixelMemory(size_t bytes) {
  if (bytes < kLargePage) return std::malloc(bytes);
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* memory = std::aligned_alloc(kLargePage, rounded);
  // Only a hint: without it, or where the kernel says no, the pages are the usual ones.
  if (memory) (void)madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void FreePixelMemory(void* memory) { std::free(memory); }

}  // namespace tessal
