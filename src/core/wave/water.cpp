/*
 * Narrows whole-frame views to one water's rectangle and passes them to its WaveAnimation, which
 * then counts pixels from that rectangle's own corner. A frame is drawn either by Compose, or by
 * QueueColumn for each column followed by DrawQueued; Follow comes first so that the blocks use
 * the clock's current phase and swell. The picture is a view of outside memory or of own_, and
 * drawing reads it through picture_ in both cases.
 */
#include "core/wave/water.h"

#include <cstring>
#include <utility>

namespace tessal {

namespace {
template <typename View>
View Cut(const View& v, const PixelRect& r) {
  if (r.Empty() || !v.pixels || !PixelRect{0, 0, v.width, v.height}.Contains(r)) return View{};
  View out = v;
  // The stride stays the parent's: the part {1920, 0, 1280, 1024} of a view with stride 3200
  // starts at pixel 1920, and each row still steps by 3200.
  out.pixels = v.pixels + static_cast<ptrdiff_t>(r.y) * v.stride + r.x;
  out.width = r.width;
  out.height = r.height;
  return out;
}
}  // namespace

PixelView SubView(const PixelView& v, const PixelRect& r) { return Cut(v, r); }
ConstPixelView SubView(const ConstPixelView& v, const PixelRect& r) { return Cut(v, r); }

void WaveClock::Start() {
  v_.DistFactor = 1;
  v_.Swell = 1;
  v_.BlockStep = kBlockStep;
}

Water::Water(PixelRect area, ConstPixelView picture)
    : area_(area), picture_(picture), wave_(area.width, area.height) {}

Water::Water(PixelRect area, const std::vector<uint32_t>& picture)
    : area_(area), wave_(area.width, area.height) {
  if (area_.Empty() ||
      picture.size() != static_cast<size_t>(area_.width) * static_cast<size_t>(area_.height))
    return;
  own_ = PixelBuffer(picture.size());
  if (own_.empty()) return;
  std::memcpy(own_.data(), picture.data(), picture.size() * sizeof(uint32_t));
  picture_ = ConstPixelView(own_.data(), area_.width, area_.height, area_.width);
}

std::unique_ptr<Water> Water::OfPhotograph(PixelRect area, const ConstPixelView& photo) {
  const ConstPixelView part = SubView(photo, area);
  auto water = std::make_unique<Water>(area, part);
  // A part whose stride equals its width stays a view, so the photograph's memory must outlast the
  // water's drawing.
  if (!part.pixels || part.stride == part.width) return water;
  PixelBuffer own(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
  if (own.empty()) return water;  // no memory for a copy: the photograph in place
  const PixelView to{own.data(), area.width, area.height, area.width};
  BlockCopy(to, 0, 0, area.width, area.height, part, 0, 0);
  water->own_ = std::move(own);
  water->picture_ = ConstPixelView(water->own_.data(), area.width, area.height, area.width);
  return water;
}

void Water::Follow(const WaveValues& clock) {
  WaveValues& v = wave_.Values();
  const int32_t ownArg = v.WaveArg;
  v = clock;
  v.WaveArg = ownArg;
}

void Water::Compose(const PixelView& frame) {
  const PixelView display = SubView(frame, area_);
  if (!display.pixels) return;
  wave_.ComposeBlocks(picture_, display);
}

int32_t Water::ColumnCount() const {
  const int32_t step = wave_.Values().BlockStep;
  // Rounds up so that a partial last column counts: width 1920 and step 50 give 1919 / 50 + 1 =
  // 39, the last starting at x = 1901.
  return step > 0 && area_.width > 0 ? (area_.width - 1) / step + 1 : 0;
}

void Water::QueueColumn(int32_t column, const PixelView& frame) {
  const PixelView display = SubView(frame, area_);
  if (!display.pixels) return;
  wave_.QueueColumn(1 + column * wave_.Values().BlockStep, picture_, display);
}

void Water::DrawQueued(const PixelView& frame) {
  const PixelView display = SubView(frame, area_);
  if (display.pixels) wave_.DrawQueued(picture_, display);
}

void Water::ShowPicture(const PixelView& frame) const {
  const PixelView display = SubView(frame, area_);
  if (display.pixels && picture_.pixels)
    BlockCopy(display, 0, 0, area_.width, area_.height, picture_, 0, 0);
}

}  // namespace tessal
