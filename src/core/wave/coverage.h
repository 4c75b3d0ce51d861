#pragma once
// Which pixels of a frame one composition wrote. The waves draw over the frame before
// them and leave what they do not reach, so a frame composed into a buffer that holds an
// older frame needs the newer frame's pixels where this one draws nothing, and only there.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessal {

class CoverageMask {
 public:
  // A frame of width x height pixels, nothing of it written yet.
  void Reset(int32_t width, int32_t height);
  // The rectangle was written (the part of it inside the frame).
  void Add(int32_t x, int32_t y, int32_t w, int32_t h);
  // Whether the pixel was written.
  bool Covered(int32_t x, int32_t y) const;
  // `gap(y, x, count)` for every run of pixels that nothing wrote, row by row, left to
  // right; with `before` (a mask of the same size), only of those that `before` covers (a
  // pixel that neither frame wrote holds what it held two frames ago).
  template <typename Gap>
  void ForEachGap(Gap&& gap, const CoverageMask* before = nullptr) const;

 private:
  int32_t width_ = 0, height_ = 0, words_ = 0;  // words_: 64-pixel words per row
  std::vector<uint64_t> bits_;
};

template <typename Gap>
void CoverageMask::ForEachGap(Gap&& gap, const CoverageMask* before) const {
  if (before && (before->width_ != width_ || before->height_ != height_)) before = nullptr;
  // The bits past the width count as covered (Reset sets them), so a run ends there.
  for (int32_t y = 0; y < height_; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(words_);
    const uint64_t* row = bits_.data() + at;
    const uint64_t* skip = before ? before->bits_.data() + at : nullptr;
    int32_t start = -1;  // the first pixel of the open run
    for (int32_t w = 0; w < words_; ++w) {
      // Pixels that `before` did not cover count as covered here: no run there.
      const uint64_t covered = skip ? row[w] | ~skip[w] : row[w];
      int32_t bit = 0;
      while (bit < 64) {
        // From `bit` on: the next pixel that ends the open run, or that starts one.
        const uint64_t look = (start >= 0 ? covered : ~covered) & (~uint64_t{0} << bit);
        if (look == 0) break;
        bit = __builtin_ctzll(look);
        if (start >= 0) {
          gap(y, start, w * 64 + bit - start);
          start = -1;
        } else {
          start = w * 64 + bit;
        }
      }
    }
    if (start >= 0) gap(y, start, width_ - start);
  }
}

}  // namespace tessal
