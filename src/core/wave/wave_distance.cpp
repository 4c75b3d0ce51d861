#include "core/wave/wave_distance.h"

#include <cmath>
#include <new>

#include "core/text/numbers.h"

namespace tessal {

std::optional<int32_t> Distance(double x0, double y0, int32_t x, int32_t y) {
  const double dx = static_cast<double>(x) - x0;
  const double dy = static_cast<double>(y) - y0;
  return ToLong(std::sqrt(dx * dx + dy * dy));
}

bool DistTable::Build(int32_t screenW, int32_t screenH, int32_t step) {
  values_.clear();
  values_.shrink_to_fit();
  columns_ = rows_ = max_ = 0;
  step_ = step;
  if (screenW < 1 || screenH < 1 || step < 1) return true;
  const int32_t columns = (screenW - 1) / step + 1;
  const int32_t rows = (screenH - 1) / step + 1;
  try {
    values_.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  } catch (const std::bad_alloc&) {
    values_.clear();
    return false;
  }
  // The halves are exact doubles: an odd size puts the centre on a half pixel.
  const double x0 = screenW / 2.0, y0 = screenH / 2.0;
  int32_t maxValue = 0;
  for (int32_t i = 0; i < columns; ++i) {
    const int32_t x = 1 + i * step;
    int32_t* column = values_.data() + static_cast<size_t>(i) * static_cast<size_t>(rows);
    for (int32_t j = 0; j < rows; ++j) {
      const auto d = Distance(x0, y0, x, 1 + j * step);
      if (!d) {  // cannot happen for a screen that fits 32 bits; stop where it fails
        values_.clear();
        columns_ = rows_ = 0;
        return false;
      }
      column[j] = *d;
      if (*d > maxValue) maxValue = *d;
    }
  }
  columns_ = columns;
  rows_ = rows;
  max_ = maxValue;
  return true;
}

}  // namespace tessal
