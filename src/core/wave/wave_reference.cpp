/*
 * Steps the phase, walks the grid of block corners column by column, turning a corner's table
 * distance into a wave argument and that into one shift used both across and down, and last steps
 * the swell. Only the wave values carry over to the next frame. Blocks overlap and later ones
 * overwrite earlier ones, so their order shows in the pixels.
 */
#include "core/wave/wave_reference.h"

#include <cmath>
#include <limits>

namespace tessal {

namespace {

template <typename T>
bool Fits(int64_t value) {
  return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

}  // namespace

void ComposeReferenceFrame(WaveValues& v, const WaveSettings& s, const DistTable* table,
                           int32_t screenW, int32_t screenH, const ConstPixelView& master,
                           const PixelView& display) {
  // The wrap comes before the step: with a step of 5, frames draw at 5, 10 and so on up to 1075,
  // then at 5 again.
  if (v.Phase >= kPhaseWrap) v.Phase = 0;
  if (Fits<int16_t>(int64_t{v.Phase} + s.PhaseStep))
    v.Phase = static_cast<int16_t>(v.Phase + s.PhaseStep);
  const int64_t step = v.BlockStep;
  for (int64_t x = 1; step > 0 && x <= screenW; x += step)
    for (int64_t y = 1; y <= screenH; y += step) {
      // When the table has no distance, or the sum overflows, WaveArg keeps the value of the block
      // before, even one from the last frame.
      if (table)
        if (const auto d = table->At(static_cast<int32_t>(x), static_cast<int32_t>(y)))
          if (const int64_t arg = int64_t{v.Phase} + int64_t{v.DistFactor} * *d; Fits<int32_t>(arg))
            v.WaveArg = static_cast<int32_t>(arg);
      const double shift = std::cos(static_cast<double>(v.WaveArg) * v.AngleFactor) *
                           static_cast<double>(v.Swell);
      // Halves round to even in the default mode, so the two moves can differ: a shift of 1.5
      // takes x = 1 to 2 but y = 16 to 18.
      const double fx = std::nearbyint(static_cast<double>(x) + shift);
      const double fy = std::nearbyint(static_cast<double>(y) + shift);
      if (!(fx >= std::numeric_limits<int32_t>::min() && fx <= std::numeric_limits<int32_t>::max() &&
            fy >= std::numeric_limits<int32_t>::min() && fy <= std::numeric_limits<int32_t>::max()))
        continue;
      const auto tx = static_cast<int64_t>(fx), ty = static_cast<int64_t>(fy);
      for (int64_t j = 0; j <= step; ++j)
        for (int64_t i = 0; i <= step; ++i) {
          const int64_t sx = x + i, sy = y + j, dx = tx + i, dy = ty + j;
          if (sx < master.width && sy < master.height && dx >= 0 && dy >= 0 &&
              dx < display.width && dy < display.height)
            display.pixels[dy * display.stride + dx] = master.pixels[sy * master.stride + sx];
        }
    }
  if (v.SwellCount < std::numeric_limits<int16_t>::max()) ++v.SwellCount;
  if (v.SwellCount >= s.SwellHold) {
    if (v.Swell < std::numeric_limits<int32_t>::max()) ++v.Swell;
    // With MaxSwell 30, a swell of 29 steps to 30 and at once back to 1, so 30 itself is not
    // drawn.
    if (v.Swell >= s.MaxSwell) v.Swell = 1;
    v.SwellCount = 0;
  }
}

}  // namespace tessal
