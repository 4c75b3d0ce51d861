#include "core/pixels/pixel_memory.h"

#include <malloc.h>

namespace tessal {

namespace {
// Large pages need a privilege a screen saver does not have: a cache line's alignment
// keeps the rows' start where the composition expects it.
constexpr size_t kAlignment = 64;
}

void* AllocatePixelMemory(size_t bytes) { return _aligned_malloc(bytes, kAlignment); }

void FreePixelMemory(void* memory) { _aligned_free(memory); }

}  // namespace tessal
