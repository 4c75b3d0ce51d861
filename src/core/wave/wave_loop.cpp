#include "core/wave/wave_loop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessal {

namespace {

// x + Shift rounded half to even (the default rounding mode), as a 32-bit value;
// false when it does not fit.
inline bool RoundedSum(int32_t base, double shift, int32_t& out) {
  const double sum = static_cast<double>(base) + shift;
  // -2147483648.5 rounds to the even -2147483648, which fits; 2147483647.5 to 2^31.
  if (!(sum >= -2147483648.5 && sum < 2147483647.5)) return false;
#if defined(__SSE2__)
  out = _mm_cvtsd_si32(_mm_set_sd(sum));  // rounds as the current mode says: half to even
#else
  out = static_cast<int32_t>(std::nearbyint(sum));
#endif
  return true;
}

template <typename View>
bool WellFormed(const View& v) {
  return v.width > 0 && v.height > 0 && v.pixels != nullptr && v.stride >= v.width;
}

}  // namespace

void AdvancePhase(WaveValues& v, const WaveSettings& s) {
  if (v.Phase >= kPhaseWrap) v.Phase = 0;
  const int32_t next = int32_t{v.Phase} + s.PhaseStep;
  // 16-bit arithmetic: a sum that does not fit fails and leaves Phase as it was.
  if (next >= std::numeric_limits<int16_t>::min() && next <= std::numeric_limits<int16_t>::max())
    v.Phase = static_cast<int16_t>(next);
}

void AdvanceSwell(WaveValues& v, const WaveSettings& s) {
  if (v.SwellCount < std::numeric_limits<int16_t>::max()) ++v.SwellCount;
  if (v.SwellCount >= s.SwellHold) {
    if (v.Swell < std::numeric_limits<int32_t>::max()) ++v.Swell;
    if (v.Swell >= s.MaxSwell) v.Swell = 1;
    v.SwellCount = 0;
  }
}

void WaveAnimation::AdvancePhase() { tessal::AdvancePhase(v_, s_); }

void WaveAnimation::AdvanceSwell() { tessal::AdvanceSwell(v_, s_); }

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

int32_t WaveAnimation::WaveArgAt(int32_t x, int32_t y, int32_t column, int32_t row) {
  // A table read that fails leaves WaveArg as the last block left it.
  std::optional<int32_t> d;
  if (column >= 0 && table_.step() == v_.BlockStep) {
    if (column < table_.columns() && row < table_.rows()) d = table_.Column(column)[row];
  } else {
    d = table_.At(x, y);
  }
  if (d) {
    const int64_t arg = int64_t{v_.Phase} + int64_t{v_.DistFactor} * *d;
    if (arg >= std::numeric_limits<int32_t>::min() && arg <= std::numeric_limits<int32_t>::max())
      v_.WaveArg = static_cast<int32_t>(arg);
  }
  return v_.WaveArg;
}

void WaveAnimation::DrawBlock(int32_t x, int32_t y, const ConstPixelView& master,
                              const PixelView& display) {
  const double shift = ShiftFor(WaveArgAt(x, y, -1, -1));
  int32_t tx, ty;
  if (!RoundedSum(x, shift, tx) || !RoundedSum(y, shift, ty)) return;  // the copy fails
  const int32_t side = int32_t{v_.BlockStep} + 1;
  BlockCopy(display, tx, ty, side, side, master, x, y);
  if (drawn_) {
    // The part BlockCopy copies: inside both surfaces.
    const int64_t i0 = std::max<int64_t>({0, -int64_t{x}, -int64_t{tx}});
    const int64_t i1 = std::min<int64_t>({side, int64_t{master.width} - x, int64_t{display.width} - tx});
    const int64_t j0 = std::max<int64_t>({0, -int64_t{y}, -int64_t{ty}});
    const int64_t j1 = std::min<int64_t>({side, int64_t{master.height} - y, int64_t{display.height} - ty});
    if (i0 < i1 && j0 < j1)
      drawn_->Add(static_cast<int32_t>(tx + i0), static_cast<int32_t>(ty + j0),
                  static_cast<int32_t>(i1 - i0), static_cast<int32_t>(j1 - j0));
  }
}

bool WaveAnimation::SetVariant(WaveVariant variant) {
  if (!WaveVariantRuns(variant)) return false;
  variant_ = variant;
  return true;
}

bool WaveAnimation::CanPlan(const ConstPixelView& master, const PixelView& display) const {
  if (variant_ == WaveVariant::Plain) return false;
  if (v_.BlockStep != kBlockSide - 1 || !WellFormed(master) || !WellFormed(display)) return false;
  // Queued drawing reads only the photograph; it must not be the surface drawn on.
  const auto* m0 = master.pixels;
  const auto* m1 = master.pixels + (master.height - 1) * master.stride + master.width;
  const auto* d0 = display.pixels;
  const auto* d1 = display.pixels + (display.height - 1) * display.stride + display.width;
  return m1 <= d0 || d1 <= m0;
}

void WaveAnimation::PlanColumn(int32_t x, const ConstPixelView& master,
                               const PixelView& display) {
  const int32_t step = v_.BlockStep;
  const int32_t column = (x - 1) % step == 0 && x >= 1 ? (x - 1) / step : -1;
  if (screenH_ < 1) return;
  const auto rows = static_cast<size_t>((screenH_ - 1) / step + 1);
  if (slotRows_ != rows) {
    // Slots by grid row, then by queued column: the grid rows come out in order without
    // sorting.
    if (plannedColumns_ > 0) DrawPlanned(master, display);
    const auto columns = static_cast<size_t>(screenW_ >= 1 ? (screenW_ - 1) / step + 1 : 1);
    slotRows_ = rows;
    slotColumns_ = std::clamp<size_t>(columns, 1, std::max<size_t>(1, (size_t{1} << 22) / rows));
    planned_.assign(slotRows_ * slotColumns_, Placed{});
  }
  if (plannedColumns_ == slotColumns_) DrawPlanned(master, display);
  Placed* slot = planned_.data() + plannedColumns_++;
  // The table's column, when the loop reads it directly.
  const int32_t* dist = nullptr;
  if (column >= 0 && table_.step() == step && column < table_.columns()) dist = table_.Column(column);
  const auto tableRows = static_cast<size_t>(dist ? table_.rows() : 0);
  for (size_t row = 0; row < rows; ++row, slot += slotColumns_) {
    slot->h = 0;
    const auto y = static_cast<int32_t>(1 + static_cast<int64_t>(row) * step);
    int32_t arg;
    if (row < tableRows) {
      const int64_t a64 = int64_t{v_.Phase} + int64_t{v_.DistFactor} * dist[row];
      if (a64 >= std::numeric_limits<int32_t>::min() && a64 <= std::numeric_limits<int32_t>::max())
        v_.WaveArg = static_cast<int32_t>(a64);
      arg = v_.WaveArg;
    } else {
      arg = WaveArgAt(x, y, column, static_cast<int32_t>(row));
    }
    double shift;
    if (arg >= 0 && static_cast<size_t>(arg) < cosines_.size() && cosinesFactor_ == v_.AngleFactor &&
        !std::isnan(cosines_[static_cast<size_t>(arg)]))
      shift = cosines_[static_cast<size_t>(arg)] * static_cast<double>(v_.Swell);
    else
      shift = ShiftFor(arg);
    int32_t tx, ty;
    if (!RoundedSum(x, shift, tx) || !RoundedSum(y, shift, ty)) continue;  // the copy fails
    // Clipped on both sides, in 64 bits so nothing wraps near the 32-bit limits.
    const int64_t i0 = std::max<int64_t>({0, -int64_t{x}, -int64_t{tx}});
    const int64_t i1 =
        std::min<int64_t>({kBlockSide, int64_t{master.width} - x, int64_t{display.width} - tx});
    const int64_t j0 = std::max<int64_t>({0, -int64_t{y}, -int64_t{ty}});
    const int64_t j1 =
        std::min<int64_t>({kBlockSide, int64_t{master.height} - y, int64_t{display.height} - ty});
    if (i0 >= i1 || j0 >= j1) continue;
    if (tx - x != ty - y) evenMoves_ = false;
    *slot = Placed{(ty + j0) * display.stride + (tx + i0), (y + j0) * master.stride + (x + i0),
                   static_cast<int32_t>(ty + j0), static_cast<int32_t>(i1 - i0),
                   static_cast<int32_t>(j1 - j0), static_cast<int32_t>(j0)};
  }
}

void WaveAnimation::DrawPlanned(const ConstPixelView& master, const PixelView& display) {
  if (plannedColumns_ == 0) return;
  const size_t columns = plannedColumns_;
  plannedColumns_ = 0;
  if (evenMoves_) {
    // Grid row by grid row, left to right; neighbours in a grid row with the same move
    // and the same rows copy one continuous strip of the photograph to one continuous
    // strip of Display: join them. The joined list is built in place (it never runs
    // ahead of the slots it reads).
    gridStart_.resize(slotRows_ + 1);
    gridFill_.resize(slotRows_);
    uint32_t out = 0, lowest = 0;
    for (size_t g = 0; g < slotRows_; ++g) {
      gridStart_[g] = out;
      const Placed* row = planned_.data() + g * slotColumns_;
      for (size_t j = 0; j < columns; ++j) {
        const Placed q = row[j];
        if (q.h == 0) continue;
        if (out > gridStart_[g]) {
          Placed& p = planned_[out - 1];
          const int64_t across = q.src - p.src;
          if (q.k0 == p.k0 && q.h == p.h && q.top == p.top && q.dst - p.dst == across &&
              across >= 0 && across <= p.w && across + q.w >= p.w) {
            p.w = static_cast<int32_t>(across + q.w);
            continue;
          }
        }
        planned_[out++] = q;
        lowest = std::max(lowest, static_cast<uint32_t>(q.top + q.h));
      }
      // The Display row below the lowest one this grid row or any above it writes.
      gridFill_[g] = lowest;
    }
    gridStart_[slotRows_] = out;
    if (drawn_)
      for (uint32_t i = 0; i < out; ++i) {
        const Placed& p = planned_[i];
        drawn_->Add(static_cast<int32_t>(p.dst - int64_t{p.top} * display.stride), p.top, p.w, p.h);
      }
    CopyGridRows(variant_, gridStart_.data(), gridFill_.data(), planned_.data(),
                 static_cast<int32_t>(slotRows_), display.pixels, display.stride, display.width,
                 master.pixels, master.stride);
    return;
  }
  // A sum fell exactly on a half somewhere: draw the blocks one by one in their queued
  // order.
  evenMoves_ = true;
  for (size_t j = 0; j < columns; ++j)
    for (size_t g = 0; g < slotRows_; ++g) {
      const Placed& p = planned_[g * slotColumns_ + j];
      if (p.h == 0) continue;
      if (drawn_)
        drawn_->Add(static_cast<int32_t>(p.dst - int64_t{p.top} * display.stride), p.top, p.w, p.h);
      uint32_t* d = display.pixels + p.dst;
      const uint32_t* src = master.pixels + p.src;
      for (int32_t r = 0; r < p.h; ++r, d += display.stride, src += master.stride)
        std::memcpy(d, src, static_cast<size_t>(p.w) * sizeof(uint32_t));
    }
}

void WaveAnimation::ComposeColumn(int32_t x, const ConstPixelView& master,
                                  const PixelView& display) {
  const int32_t step = v_.BlockStep;
  if (step <= 0) return;
  if (CanPlan(master, display)) {
    PlanColumn(x, master, display);
    DrawPlanned(master, display);
    return;
  }
  for (int64_t y = 1; y <= screenH_; y += step) DrawBlock(x, static_cast<int32_t>(y), master, display);
}

void WaveAnimation::ComposeBlocks(const ConstPixelView& master, const PixelView& display) {
  if (v_.BlockStep <= 0) return;
  if (CanPlan(master, display)) {
    for (int64_t x = 1; x <= screenW_; x += v_.BlockStep)
      PlanColumn(static_cast<int32_t>(x), master, display);
    DrawPlanned(master, display);
  } else {
    for (int64_t x = 1; x <= screenW_; x += v_.BlockStep)
      ComposeColumn(static_cast<int32_t>(x), master, display);
  }
}

void WaveAnimation::ComposeFrame(const ConstPixelView& master, const PixelView& display) {
  AdvancePhase();
  ComposeBlocks(master, display);
  AdvanceSwell();
}

void WaveAnimation::QueueColumn(int32_t x, const ConstPixelView& master,
                                const PixelView& display) {
  if (CanPlan(master, display))
    PlanColumn(x, master, display);
  else
    ComposeColumn(x, master, display);
}

void WaveAnimation::Run(WaveHost& host, const ConstPixelView& master, const PixelView& display) {
  v_.DistFactor = 1;
  v_.Swell = 1;
  v_.BlockStep = kBlockStep;
  const bool planned = CanPlan(master, display);
  do {
    AdvancePhase();
    for (int64_t x = 1; x <= screenW_; x += v_.BlockStep) {
      // Display is not on the screen until the frame is refreshed: the column's blocks
      // may wait there and be drawn with the rest of the frame, in the same order.
      if (planned)
        PlanColumn(static_cast<int32_t>(x), master, display);
      else
        ComposeColumn(static_cast<int32_t>(x), master, display);
      host.AfterColumn();
      if (!host.Running()) {
        DrawPlanned(master, display);
        return;
      }
    }
    DrawPlanned(master, display);
    host.AfterFrame();
    AdvanceSwell();
  } while (host.Running());
}

}  // namespace tessal
