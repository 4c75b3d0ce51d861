#pragma once
// The photograph of outputs through the compositor's screen copy: each output at its
// own size in device pixels, without the pointer.

#include <cstdint>
#include <optional>
#include <vector>

#include "wayland/pixel_image.h"

namespace tessal {

class WaylandConnection;
struct WaylandOutput;

// Photographs every output at once (all copies in flight together), each as the user
// sees it (a turned or mirrored output's copy is turned back); an entry is empty where
// the compositor refused or failed the copy, or did not finish it in `timeoutMs`.
std::vector<std::optional<PixelImage>> PhotographOutputs(
    WaylandConnection& connection, const std::vector<const WaylandOutput*>& outputs,
    int timeoutMs = 5000);

// One copied buffer in a wl_shm format as 0xFFRRGGBB pixels, rows top first (a copy
// marked y-inverted holds them bottom first). Empty for a format it does not read.
std::optional<PixelImage> PixelsFromCopy(const uint8_t* bytes, int32_t width, int32_t height,
                                         int32_t stride, uint32_t format, bool yInverted);

// A copy of an output's device pixels (as they go to the device) turned into what the
// user sees on an output with this wl_output transform: a quarter turn swaps width and
// height. An unknown transform leaves the picture as it is.
PixelImage AsSeen(PixelImage device, int32_t transform);

}  // namespace tessal
