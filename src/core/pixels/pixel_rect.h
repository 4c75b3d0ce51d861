#pragma once
// A rectangle of pixels, shared by the waters (where each monitor lies) and the button's
// face slices: one type, so the two never drift apart.

#include <cstdint>

namespace tessal {

// A rectangle of pixels; x and y from the frame's top left.
struct PixelRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(const PixelRect& r) const {
    return r.x >= x && r.y >= y && int64_t{r.x} + r.width <= int64_t{x} + width &&
           int64_t{r.y} + r.height <= int64_t{y} + height;
  }
  bool Overlaps(const PixelRect& r) const {
    return !Empty() && !r.Empty() && r.x < int64_t{x} + width && x < int64_t{r.x} + r.width &&
           r.y < int64_t{y} + height && y < int64_t{r.y} + r.height;
  }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace tessal
