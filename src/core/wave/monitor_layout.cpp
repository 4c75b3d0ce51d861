#include "core/wave/monitor_layout.h"

#include <algorithm>

namespace tessal {

namespace {
PixelRect Cut(const PixelRect& r, int32_t w, int32_t h) {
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
  for (const Monitor& m : monitors) add(m);
  // A monitor wholly inside another (the server's whole-screen monitor still listed beside
  // the halves set in it) would only be drawn over: it goes. When the primary goes, the
  // first monitor holding it takes its place at the front.
  const auto holderOf = [&](const PixelRect& r) {
    return std::find_if(out.begin(), out.end(),
                        [&](const PixelRect& o) { return o != r && o.Contains(r); });
  };
  std::vector<PixelRect> kept;
  if (!out.empty() && holderOf(out.front()) != out.end()) {
    PixelRect front = out.front();
    for (auto h = holderOf(front); h != out.end(); h = holderOf(front)) front = *h;
    kept.push_back(front);
  }
  for (const PixelRect& r : out)
    if (holderOf(r) == out.end() && std::find(kept.begin(), kept.end(), r) == kept.end())
      kept.push_back(r);
  out = std::move(kept);
  if (out.empty() && desktopW > 0 && desktopH > 0) out.push_back({0, 0, desktopW, desktopH});
  return out;
}

}  // namespace tessal
