#pragma once
// The distances of the wave: how far each block corner lies from the screen centre.
// Qt-free, shared by every program that draws the rings.

#include <cstdint>
#include <optional>
#include <vector>

namespace tessal {

// sqrt((x - x0)^2 + (y - y0)^2) in double precision, rounded half to even; nullopt
// when it does not fit 32 bits.
std::optional<int32_t> Distance(double x0, double y0, int32_t x, int32_t y);

// DistTable(x, y) = Distance(ScreenW / 2, ScreenH / 2, x, y) for x in 1..ScreenW and y in
// 1..ScreenH. The wave loop reads it only at the block corners x, y = 1, 1 + step,
// 1 + 2 step, ..., so only those are kept: the values read are the same, the memory and
// the square roots a step^2-th of a full table.
class DistTable {
 public:
  // BuildDistTable: sizes and fills the table for a screen, discarding what it held.
  // False when the table could not be made (too big for memory); it is then empty.
  bool Build(int32_t screenW, int32_t screenH, int32_t step);

  // The entry at (x, y); nullopt when the table does not hold it (not built, outside
  // 1..ScreenW by 1..ScreenH, or not a block corner).
  std::optional<int32_t> At(int32_t x, int32_t y) const {
    if (x < 1 || y < 1 || step_ <= 0) return std::nullopt;
    const int32_t i = (x - 1) / step_, j = (y - 1) / step_;
    if ((x - 1) % step_ != 0 || (y - 1) % step_ != 0 || i >= columns_ || j >= rows_)
      return std::nullopt;
    return values_[static_cast<size_t>(i) * static_cast<size_t>(rows_) + static_cast<size_t>(j)];
  }

  // Column i (x = 1 + i * step) as rows() consecutive entries, y = 1, 1 + step, ...
  const int32_t* Column(int32_t i) const {
    return values_.data() + static_cast<size_t>(i) * static_cast<size_t>(rows_);
  }
  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  int32_t step() const { return step_; }
  bool empty() const { return values_.empty(); }
  int32_t MaxValue() const { return max_; }

 private:
  std::vector<int32_t> values_;
  int32_t columns_ = 0, rows_ = 0, step_ = 0, max_ = 0;
};

}  // namespace tessal
