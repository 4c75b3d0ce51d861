#pragma once
// The plain reference of the wave composition (WaveAnimation::ComposeFrame): every block in
// the loop's order, its shift worked out afresh and its pixels copied one by one where both
// source and target lie inside. Slow and obvious, so the fast variants can be held to it.

#include <cstdint>

#include "core/pixels/block_copy.h"
#include "core/wave/wave_distance.h"
#include "core/wave/wave_loop.h"

namespace tessal {

// One frame of a screenW x screenH screen: the phase step, every block, the swell step. With
// no table every block keeps the wave argument it finds.
void ComposeReferenceFrame(WaveValues& v, const WaveSettings& s, const DistTable* table,
                           int32_t screenW, int32_t screenH, const ConstPixelView& master,
                           const PixelView& display);

}  // namespace tessal
