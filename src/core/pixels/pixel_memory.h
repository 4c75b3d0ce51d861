#pragma once
// The memory of a PixelBuffer, from the system (core/posix or core/win32): large blocks
// where the system can back them with large pages.

#include <cstddef>

namespace tessal {

// `bytes` of memory; nullptr when it cannot be had. Give it back with FreePixelMemory.
void* AllocatePixelMemory(size_t bytes);
void FreePixelMemory(void* memory);

}  // namespace tessal
