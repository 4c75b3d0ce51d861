/*
 * Keeps one bit per pixel, in rows of 64-bit words, so that a rectangle is marked a word at a
 * time. Reset sets the size and clears the mask; Add then clips each rectangle to that size.
 */
#include "core/wave/coverage.h"

#include <algorithm>

namespace tessal {

void CoverageMask::Reset(int32_t width, int32_t height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  words_ = (width_ + 63) / 64;
  bits_.assign(static_cast<size_t>(words_) * static_cast<size_t>(height_), 0);
  // A width that is a multiple of 64 leaves no spare bits, and a width of 0 has no last word to
  // set.
  if (width_ % 64 == 0) return;
  // For a width of 100, each row has two words and bits 36..63 of the second are set.
  const uint64_t past = ~uint64_t{0} << (width_ % 64);
  for (int32_t y = 0; y < height_; ++y)
    bits_[static_cast<size_t>(y) * static_cast<size_t>(words_) + static_cast<size_t>(words_ - 1)] = past;
}

void CoverageMask::Add(int32_t x, int32_t y, int32_t w, int32_t h) {
  // The sums are made in 64 bits, so a large x + w cannot overflow before it is clipped.
  const int64_t x0 = std::max<int64_t>(0, x), x1 = std::min<int64_t>(width_, int64_t{x} + w);
  const int64_t y0 = std::max<int64_t>(0, y), y1 = std::min<int64_t>(height_, int64_t{y} + h);
  if (x0 >= x1 || y0 >= y1) return;
  const auto w0 = static_cast<int32_t>(x0 / 64), w1 = static_cast<int32_t>((x1 - 1) / 64);
  const uint64_t first = ~uint64_t{0} << (x0 % 64);
  // For x0 = 60 and x1 = 70, first holds bits 60..63 of word 0 and last holds bits 0..5 of word 1.
  const uint64_t last = ~uint64_t{0} >> (63 - (x1 - 1) % 64);
  for (int64_t r = y0; r < y1; ++r) {
    uint64_t* row = bits_.data() + static_cast<size_t>(r) * static_cast<size_t>(words_);
    if (w0 == w1) {
      // Both ends lie in one word, so only the bits common to both masks are written.
      row[w0] |= first & last;
      continue;
    }
    row[w0] |= first;
    for (int32_t i = w0 + 1; i < w1; ++i) row[i] = ~uint64_t{0};
    row[w1] |= last;
  }
}

bool CoverageMask::Covered(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return (bits_[static_cast<size_t>(y) * static_cast<size_t>(words_) + static_cast<size_t>(x / 64)] >>
          (x % 64)) & 1;
}

}  // namespace tessal
