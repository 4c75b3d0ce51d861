#pragma once
// The photograph of outputs through the compositor's screen copy: each output at its
// own size in device pixels, without the pointer.

#include <cstdint>
#include <optional>
#include <vector>

#include "wayland/pixel_image.h"

struct wl_output;

namespace tessal {

class WaylandConnection;

// Photographs every output at once (all copies in flight together); an entry is empty
// where the compositor refused or failed the copy, or did not finish it in `timeoutMs`.
std::vector<std::optional<PixelImage>> PhotographOutputs(WaylandConnection& connection,
                                                         const std::vector<wl_output*>& outputs,
                                                         int timeoutMs = 5000);

// One copied buffer in a wl_shm format as 0xFFRRGGBB pixels, rows top first (a copy
// marked y-inverted holds them bottom first). Empty for a format it does not read.
std::optional<PixelImage> PixelsFromCopy(const uint8_t* bytes, int32_t width, int32_t height,
                                         int32_t stride, uint32_t format, bool yInverted);

}  // namespace tessal
