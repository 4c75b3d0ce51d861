#pragma once
// Which rectangles of the X screen get a water of their own: the monitors as the
// display server lists them, made fit to cover. Qt-free.

#include <cstdint>
#include <vector>

#include "core/wave/water.h"

namespace tessal {

struct Monitor {
  PixelRect rect;
  bool primary = false;
};

// The monitors to cover on a desktop of desktopW x desktopH pixels: each cut to the
// desktop, those left empty dropped, mirrored ones (the same rectangle) counted once, one
// lying wholly inside another dropped, the primary first (the one flagged, else the first
// listed; the monitor holding it when it was dropped), the rest in their order. The whole
// desktop when no monitor is left.
std::vector<PixelRect> CoverLayout(const std::vector<Monitor>& monitors, int32_t desktopW,
                                   int32_t desktopH);

}  // namespace tessal
