/*
 * Clips monitor rectangles to a desktop of the given size and returns the distinct visible parts,
 * led by the first primary monitor that still shows after clipping.
 */
#include "core/monitor_layout.h"

#include <algorithm>

namespace tessal {

namespace {
PixelRect Cut(const PixelRect& r, int32_t w, int32_t h) {
  // The sums are in 64 bits because x + width can pass the int32_t range. With x = -100, width 300
  // and w = 1000, the cut runs from 0 to 200.
  const int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.width, w);
  const int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.height, h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
}
}  // namespace

std::vector<PixelRect> CoverLayout(const std::vector<Monitor>& monitors, int32_t desktopW,
                                   int32_t desktopH) {
  std::vector<PixelRect> out;
  const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                    [&](const Monitor& m) { return m.primary && !Cut(m.rect, desktopW, desktopH).Empty(); });
  const auto add = [&](const Monitor& m) {
    const PixelRect r = Cut(m.rect, desktopW, desktopH);
    if (!r.Empty() && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  };
  if (primary != monitors.end()) add(*primary);
  // The primary comes round again here and is dropped as a duplicate.
  for (const Monitor& m : monitors) add(m);
  if (out.empty() && desktopW > 0 && desktopH > 0) out.push_back({0, 0, desktopW, desktopH});
  return out;
}

}  // namespace tessal
