#include "core/dialog/dialog_wave.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/text/numbers.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace tessal {

bool DialogPreview::BuildTables(double innerWidth, double innerHeight) {
  dist_.clear();
  sine_.clear();
  sinePhase_ = -1;
  rowsStride_ = rowsHeight_ = -1;
  const auto sh = ToInteger(innerHeight);
  const auto sw = ToInteger(innerWidth);
  if (!sh || !sw) return false;
  const auto cy = Add16(static_cast<int16_t>(*sh / 2), 1);
  const auto cx = Add16(static_cast<int16_t>(*sw / 2), 1);
  if (!cy || !cx || *cy < 0 || *cx < 0) return false;
  const auto fold = Mul16(*cy, 2);
  const double cyd = *cy, cxd = *cx;
  const auto maxDist = ToInteger(std::sqrt(cyd * cyd + cxd * cxd) + 2);
  if (!fold || !maxDist) return false;
  centreY_ = *cy;
  centreX_ = *cx;
  foldLimit_ = *fold;
  maxDist_ = *maxDist;
  rowLen_ = static_cast<size_t>(centreX_) + 1;
  dist_.resize(rowLen_ * (static_cast<size_t>(centreY_) + 1));
  for (int y = 0; y <= centreY_; ++y) {
    for (int x = 0; x <= centreX_; ++x) {
      const double xd = x, yd = y;
      // Never fails: every distance is below MaxDist, which fitted.
      dist_[static_cast<size_t>(y) * rowLen_ + x] =
          static_cast<int16_t>(RoundHalfEven(std::sqrt(xd * xd + yd * yd)));
    }
  }
  sine_.assign(static_cast<size_t>(maxDist_) + 1, 0);
  return true;
}

float DialogPreview::WaveFreqFromRandom(double r) {
  return static_cast<float>(std::floor(r * 5 + 3) / 10);
}

void DialogPreview::SetWaveFreq(float waveFreq) {
  waveFreq_ = waveFreq;
  sinePhase_ = -1;
  // The phase jump at the counter's limit: the shift whose advance of the sine's
  // argument comes closest to whole turns, so the wave does not visibly jump.
  double best = HUGE_VAL;
  wrapShift_ = kPhaseLimit;
  for (int s = 1; s <= kPhaseLimit; ++s) {
    const double off = std::fabs(std::remainder(s * static_cast<double>(waveFreq), 2 * std::numbers::pi));
    if (off < best) {
      best = off;
      wrapShift_ = s;
    }
  }
}

int16_t DialogPreview::SineEntry(int i, int phase, float waveFreq) {
  const float arg = static_cast<float>(i - phase) * waveFreq;
  return static_cast<int16_t>(RoundHalfEven(15 * std::sin(static_cast<double>(arg))));
}

void DialogPreview::StepPhase() {
  // The counter runs 1, 2, ... exactly as the plain formula; only where it would leave
  // 16 bits does it step back by wrapShift_ instead of overflowing.
  if (phase_ >= kPhaseLimit)
    phase_ = static_cast<int16_t>(phase_ + 1 - wrapShift_);
  else
    ++phase_;
  FillSine();
}

void DialogPreview::FillSine() {
  if (sine_.empty()) return;
  if (sinePhase_ >= 0 && phase_ == sinePhase_ + 1) {
    // Entry i of phase p + 1 is entry i − 1 of phase p: the same (i − phase).
    for (size_t i = sine_.size() - 1; i > 0; --i) sine_[i] = sine_[i - 1];
    sine_[0] = SineEntry(0, phase_, waveFreq_);
  } else {
    for (size_t i = 0; i < sine_.size(); ++i)
      sine_[i] = SineEntry(static_cast<int>(i), phase_, waveFreq_);
  }
  sinePhase_ = phase_;
}

int DialogPreview::SourceColumn(int x, int y) const {
  const int d = PreviewDist(std::abs(x - centreX_), std::abs(y - centreY_));
  int s = static_cast<int16_t>(x - sine_[d]);
  if (s < 0) s = -s;
  if (s > foldLimit_) s -= centreY_;
  return s;
}

bool DialogPreview::FitsBuffers(int stride, int height) const {
  if (dist_.empty() || stride <= 0 || height <= 0) return false;
  if (stride - 1 > 2 * centreX_ || height - 1 > 2 * centreY_) return false;
  // Shifts lie within ±15: the widest source column reached must stay inside the row.
  const int widest = stride - 1 + 15;
  const int highest = widest > foldLimit_ ? std::max<int>(foldLimit_, widest - centreY_) : widest;
  return highest < stride && foldLimit_ + 1 - centreY_ >= 0;
}

namespace {

constexpr int kLanes = 16;  // bytes in one SSSE3 register: the pixels one shuffle moves

#if defined(__x86_64__) || defined(__i386__)
#define TESSAL_PREVIEW_SSSE3 1

// 16 bytes picked from the 48 at `window` by indices 0 to 47.
__attribute__((target("ssse3"))) inline __m128i Pick48(const uint8_t* window, __m128i idx) {
  const __m128i fifteen = _mm_set1_epi8(15);
  const __m128i sixteen = _mm_set1_epi8(16);
  // An index with its top bit set gives 0, so each third answers only for its bytes.
  const __m128i iA = _mm_or_si128(idx, _mm_cmpgt_epi8(idx, fifteen));
  const __m128i idxB = _mm_sub_epi8(idx, sixteen);
  const __m128i iB = _mm_or_si128(idxB, _mm_cmpgt_epi8(idxB, fifteen));
  const __m128i iC = _mm_sub_epi8(idxB, sixteen);
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 32));
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, iA), _mm_shuffle_epi8(b, iB)),
                      _mm_shuffle_epi8(c, iC));
}
#endif

}  // namespace

void DialogPreview::BuildRows(int stride, int height) {
  rowsStride_ = stride;
  rowsHeight_ = height;
  const size_t w = static_cast<size_t>(stride);
  const int blocks = stride / kLanes;
  distRows_.assign(static_cast<size_t>(centreY_ + 1) * w, 0);
  distOffset_.assign(distRows_.size(), 0);
  blockMin_.assign(static_cast<size_t>(centreY_ + 1) * blocks, 0);
  for (int dy = 0; dy <= centreY_; ++dy) {
    uint8_t* row = &distRows_[dy * w];
    for (int x = 0; x < stride; ++x)
      row[x] = static_cast<uint8_t>(PreviewDist(std::abs(x - centreX_), dy));
    for (int k = 0; k < blocks; ++k) {
      const uint8_t* b = row + k * kLanes;
      const uint8_t least = *std::min_element(b, b + kLanes);
      blockMin_[static_cast<size_t>(dy) * blocks + k] = least;
      for (int x = 0; x < kLanes; ++x)
        distOffset_[dy * w + k * kLanes + x] = static_cast<uint8_t>(b[x] - least);
    }
  }
  // Neighbouring distances differ by at most one, so a block's offsets stay below 16.
  const bool narrow = std::all_of(distOffset_.begin(), distOffset_.end(),
                                  [](uint8_t o) { return o < kLanes; });
  blocks_.assign(static_cast<size_t>(blocks), Block{});
  for (int k = 0; k < blocks; ++k) {
    const int x0 = k * kLanes;
    Block& b = blocks_[k];
    // Columns before mirroring and folding lie within x0 − 15 .. x0 + 30.
    const int lo = x0 - 15, hi = x0 + 30;
    const bool nearWindowFits = x0 - 16 >= 0 && x0 + 31 < stride;
    const bool farWindowFits = x0 - 16 - centreY_ >= 0 && x0 + 31 - centreY_ < stride;
    if (lo >= 0 && hi <= foldLimit_ && nearWindowFits) {
      b.kind = Block::kNear;
      b.window = x0 - 16;
    } else if (lo > foldLimit_ && farWindowFits) {
      b.kind = Block::kFar;
      b.window = x0 - 16 - centreY_;
    } else if (lo >= 0 && nearWindowFits && farWindowFits) {
      // Folding starts inside the block: window byte index > fold − x0 + 16 folds.
      b.kind = Block::kStraddle;
      b.window = x0 - 16;
      b.threshold = foldLimit_ - x0 + 16;
    } else if (x0 + 15 <= 15 + 47 - 30 && hi <= foldLimit_ && stride >= 48) {
      // Mirrored at the left edge: |column| lies within 0 .. 47.
      b.kind = Block::kMirror;
      b.window = 0;
    }
  }
#ifdef TESSAL_PREVIEW_SSSE3
  const bool allBlocks = std::none_of(blocks_.begin(), blocks_.end(),
                                     [](const Block& b) { return b.kind == Block::kColumns; });
  simd_ = narrow && allBlocks && __builtin_cpu_supports("ssse3");
#else
  simd_ = false;
  (void)narrow;
#endif
  sine8_.assign(sine_.size() + kLanes, 0);
}

#ifdef TESSAL_PREVIEW_SSSE3
__attribute__((target("ssse3"))) int DialogPreview::DrawBlocks(
    const uint8_t* mins, const uint8_t* offsets, const uint8_t* sUp, uint8_t* dUp,
    const uint8_t* sDown, uint8_t* dDown) const {
  const int8_t* sine = sine8_.data();
  const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i base = _mm_add_epi8(lanes, _mm_set1_epi8(16));
  const int count = static_cast<int>(blocks_.size());
  for (int k = 0; k < count; ++k) {
    const Block& b = blocks_[k];
    if (b.kind == Block::kColumns) return -1;
    const int x = k * kLanes;
    // The block's shifts: its 16 sine entries from its smallest distance on.
    const __m128i shift = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(sine + mins[k])),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + x)));
    for (int r = 0; r < 2; ++r) {
      const uint8_t* src = r == 0 ? sUp : sDown;
      uint8_t* dst = r == 0 ? dUp : dDown;
      if (!src) continue;
      __m128i out;
      if (b.kind == Block::kMirror) {
        const __m128i raw = _mm_sub_epi8(_mm_add_epi8(lanes, _mm_set1_epi8(static_cast<char>(x))), shift);
        out = Pick48(src, _mm_abs_epi8(raw));
      } else {
        // Window byte (x − x0 + 16) − shift, 1 to 46.
        const __m128i idx = _mm_sub_epi8(base, shift);
        out = Pick48(src + b.window, idx);
        if (b.kind == Block::kStraddle) {
          const __m128i folded = Pick48(src + b.window - centreY_, idx);
          const __m128i mask = _mm_cmpgt_epi8(idx, _mm_set1_epi8(static_cast<char>(b.threshold)));
          out = _mm_or_si128(_mm_and_si128(mask, folded), _mm_andnot_si128(mask, out));
        }
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
    }
  }
  return count * kLanes;
}
#endif

void DialogPreview::DrawRowPair(int dy, uint8_t* dst, const uint8_t* src, int stride, int height) {
  const int cy = centreY_, fold = foldLimit_;
  const int yUp = cy - dy, yDown = cy + dy;
  const bool up = yUp >= 0 && yUp < height;
  const bool down = dy != 0 && yDown < height;
  if (!up && !down) return;
  const size_t w = static_cast<size_t>(stride);
  const uint8_t* dRow = &distRows_[static_cast<size_t>(dy) * w];
  uint8_t* dUp = up ? dst + yUp * w : nullptr;
  uint8_t* dDown = down ? dst + yDown * w : nullptr;
  const uint8_t* sUp = up ? src + yUp * w : nullptr;
  const uint8_t* sDown = down ? src + yDown * w : nullptr;
  const int16_t* sine = sine_.data();
  const auto column = [&](int x) {
    int s = x - sine[dRow[x]];
    s = s < 0 ? -s : s;
    return s > fold ? s - cy : s;
  };
  const auto plain = [&](int from, int to) {
    for (int x = from; x < to; ++x) {
      const int s = column(x);
      if (dUp) dUp[x] = sUp[s];
      if (dDown) dDown[x] = sDown[s];
    }
  };
  int x = 0;
#ifdef TESSAL_PREVIEW_SSSE3
  if (simd_) {
    const int blocks = stride / kLanes;
    const uint8_t* mins = &blockMin_[static_cast<size_t>(dy) * blocks];
    const uint8_t* offsets = &distOffset_[static_cast<size_t>(dy) * w];
    x = DrawBlocks(mins, offsets, sUp, dUp, sDown, dDown);
    if (x < 0) {
      // A block that needs the column-by-column form.
      plain(0, stride);
      return;
    }
  }
#endif
  plain(x, stride);
}

bool DialogPreview::DoTessal(uint8_t* dst, const uint8_t* src, int stride, int height) {
  if (!FitsBuffers(stride, height)) return false;
  if (maxDist_ > 255) {
    // Distances beyond a byte: the plain per-pixel form.
    StepPhase();
    const size_t w = static_cast<size_t>(stride);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < stride; ++x)
        dst[y * w + x] = src[y * w + static_cast<size_t>(SourceColumn(x, y))];
    return true;
  }
  if (stride != rowsStride_ || height != rowsHeight_) BuildRows(stride, height);
  StepPhase();
  for (size_t i = 0; i < sine_.size(); ++i) sine8_[i] = static_cast<int8_t>(sine_[i]);
  // Rows at the same vertical distance from the centre read the same columns; the
  // result does not depend on the order in which the bytes are written.
  for (int dy = 0; dy <= centreY_; ++dy) DrawRowPair(dy, dst, src, stride, height);
  return true;
}

}  // namespace tessal
