#include "saver/wave_loop.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tessal {

namespace {

// x + Shift rounded half to even (the default rounding mode), as a 32-bit value;
// false when it does not fit.
bool RoundedSum(int32_t base, double shift, int32_t& out) {
  const double r = std::nearbyint(static_cast<double>(base) + shift);
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    return false;
  out = static_cast<int32_t>(r);
  return true;
}

// The usual case: a 16 x 16 block wholly inside both surfaces.
inline void CopyBlock16(uint32_t* d, ptrdiff_t dstride, const uint32_t* s, ptrdiff_t sstride,
                        const uint32_t* dEnd) {
  // The next block of the column lands about a block lower: ask for its lines now, so
  // the stores do not wait on memory one line at a time.
  const uint32_t* ahead = d + 16 * dstride;
  for (int j = 0; j < 16 && ahead + 16 < dEnd; ++j, ahead += dstride) {
    __builtin_prefetch(ahead, 1);
    __builtin_prefetch(ahead + 15, 1);
  }
  for (int j = 0; j < 16; ++j) {
    std::memcpy(d, s, 16 * sizeof(uint32_t));
    d += dstride;
    s += sstride;
  }
}

}  // namespace

void WaveAnimation::AdvancePhase() {
  if (v_.Phase >= kPhaseWrap) v_.Phase = 0;
  const int32_t next = int32_t{v_.Phase} + s_.PhaseStep;
  // 16-bit arithmetic: a sum that does not fit fails and leaves Phase as it was.
  if (next >= std::numeric_limits<int16_t>::min() && next <= std::numeric_limits<int16_t>::max())
    v_.Phase = static_cast<int16_t>(next);
}

void WaveAnimation::AdvanceSwell() {
  if (v_.SwellCount < std::numeric_limits<int16_t>::max()) ++v_.SwellCount;
  if (v_.SwellCount >= s_.SwellHold) {
    if (v_.Swell < std::numeric_limits<int32_t>::max()) ++v_.Swell;
    if (v_.Swell >= s_.MaxSwell) v_.Swell = 1;
    v_.SwellCount = 0;
  }
}

double WaveAnimation::ShiftFor(int32_t waveArg) {
  if (cosinesFactor_ != v_.AngleFactor) {
    cosines_.clear();
    cosinesFactor_ = v_.AngleFactor;
  }
  double c;
  if (waveArg >= 0 && waveArg < (1 << 20)) {
    const auto i = static_cast<size_t>(waveArg);
    if (i >= cosines_.size()) cosines_.resize(i + 1024, std::numeric_limits<double>::quiet_NaN());
    c = cosines_[i];
    if (std::isnan(c)) c = cosines_[i] = std::cos(static_cast<double>(waveArg) * v_.AngleFactor);
  } else {
    c = std::cos(static_cast<double>(waveArg) * v_.AngleFactor);
  }
  return c * static_cast<double>(v_.Swell);
}

void WaveAnimation::DrawBlock(int32_t x, int32_t y, const ConstPixelView& master,
                              const PixelView& display) {
  // A table read that fails leaves WaveArg as the last block left it.
  if (const auto d = table_.At(x, y)) {
    const int64_t arg = int64_t{v_.Phase} + int64_t{v_.DistFactor} * *d;
    if (arg >= std::numeric_limits<int32_t>::min() && arg <= std::numeric_limits<int32_t>::max())
      v_.WaveArg = static_cast<int32_t>(arg);
  }
  const double shift = ShiftFor(v_.WaveArg);
  int32_t tx, ty;
  if (!RoundedSum(x, shift, tx) || !RoundedSum(y, shift, ty)) return;  // the copy fails
  const int32_t side = int32_t{v_.BlockStep} + 1;
  if (side == 16 && x + 16 <= master.width && y + 16 <= master.height && tx >= 0 && ty >= 0 &&
      tx <= display.width - 16 && ty <= display.height - 16) {
    CopyBlock16(display.pixels + ty * display.stride + tx, display.stride,
                master.pixels + y * master.stride + x, master.stride,
                display.pixels + display.height * display.stride);
    return;
  }
  BlockCopy(display, tx, ty, side, side, master, x, y);
}

void WaveAnimation::ComposeColumn(int32_t x, const ConstPixelView& master,
                                  const PixelView& display) {
  const int32_t step = v_.BlockStep;
  if (step <= 0) return;
  for (int64_t y = 1; y <= screenH_; y += step) DrawBlock(x, static_cast<int32_t>(y), master, display);
}

void WaveAnimation::ComposeFrame(const ConstPixelView& master, const PixelView& display) {
  AdvancePhase();
  for (int64_t x = 1; x <= screenW_; x += v_.BlockStep)
    ComposeColumn(static_cast<int32_t>(x), master, display);
  AdvanceSwell();
}

void WaveAnimation::Run(WaveHost& host, const ConstPixelView& master, const PixelView& display) {
  v_.DistFactor = 1;
  v_.Swell = 1;
  v_.BlockStep = kBlockStep;
  do {
    AdvancePhase();
    for (int64_t x = 1; x <= screenW_; x += v_.BlockStep) {
      ComposeColumn(static_cast<int32_t>(x), master, display);
      host.AfterColumn();
      if (!host.Running()) return;
    }
    host.AfterFrame();
    AdvanceSwell();
  } while (host.Running());
}

}  // namespace tessal
