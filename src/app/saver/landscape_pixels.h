#pragma once
// LandscapePixels: the built-in landscape as plain pixel rows, what a saver's water moves
// on a screen it could not photograph (one that appeared while the saver covers the
// others).

#include <cstdint>
#include <vector>

namespace tessal {

// The landscape filling width x height, rows of `width` pixels 0xFFRRGGBB; empty when it
// cannot be made.
std::vector<uint32_t> LandscapePixels(int32_t width, int32_t height);

}  // namespace tessal
