#pragma once
// One water: the rings of one monitor. It moves its own picture (its part of the desktop
// photograph) with its own distance table around its own middle, and draws only inside
// its own rectangle of the frame, so no block carries pixels from one monitor to another.
// Every water follows one WaveClock, so all of them rise together. Qt-free: it takes
// pixel views, whatever made the memory (a toolkit image, a shared segment, a buffer
// handed out by a compositor).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/pixels/block_copy.h"
#include "core/pixels/pixel_buffer.h"
#include "core/pixels/pixel_rect.h"
#include "core/wave/wave_loop.h"

namespace tessal {

// The part `r` of a view, its top left at the view's (r.x, r.y); an empty view unless the
// view holds all of `r`.
PixelView SubView(const PixelView& v, const PixelRect& r);
ConstPixelView SubView(const ConstPixelView& v, const PixelRect& r);

// The phase and swell that every water of a run shares.
class WaveClock {
 public:
  WaveValues& Values() { return v_; }
  const WaveValues& Values() const { return v_; }
  WaveSettings& Settings() { return s_; }
  const WaveSettings& Settings() const { return s_; }
  // What the loop sets as it starts: DistFactor 1, Swell 1, BlockStep kBlockStep.
  void Start();
  void AdvancePhase() { tessal::AdvancePhase(v_, s_); }
  void AdvanceSwell() { tessal::AdvanceSwell(v_, s_); }

 private:
  WaveValues v_;
  WaveSettings s_;
};

class Water {
 public:
  // `picture` is what this water moves, area.width x area.height pixels; it is not owned
  // and must stay while the water draws (SetPicture when it moves).
  Water(PixelRect area, ConstPixelView picture);
  // The same with a picture of its own, rows of area.width pixels (a monitor that could
  // not be photographed); a vector of the wrong size leaves the water without a picture.
  Water(PixelRect area, const std::vector<uint32_t>& picture);
  // A water of the part `area` of `photo` (the whole photograph, its top left the
  // frame's). Where that part's rows follow one another in the photograph's memory the
  // water reads them there; otherwise (a monitor beside another) it reads a copy of its
  // own, because rows that skip the neighbour's pixels leave the processor's prefetcher
  // behind at every row, about a fifth more time per frame.
  static std::unique_ptr<Water> OfPhotograph(PixelRect area, const ConstPixelView& photo);
  Water(const Water&) = delete;
  Water& operator=(const Water&) = delete;

  const PixelRect& Area() const { return area_; }
  ConstPixelView Picture() const { return picture_; }
  void SetPicture(ConstPixelView picture) { picture_ = picture; }
  // The picture is the water's own (not a view of someone else's memory).
  bool OwnsPicture() const { return !own_.empty(); }
  WaveAnimation& Wave() { return wave_; }
  const WaveAnimation& Wave() const { return wave_; }

  // The distance table around the middle of the area (area.width / 2, area.height / 2).
  bool BuildDistTable() { return wave_.BuildDistTable(); }
  // Takes the clock's phase, swell and factors for the next frame; the wave argument a
  // failed table read falls back on stays the water's own.
  void Follow(const WaveValues& clock);

  // One frame drawn into the water's rectangle of `frame` (the whole frame). Nothing is
  // drawn when the frame does not hold the rectangle.
  void Compose(const PixelView& frame);
  // The same in steps for a loop that pauses after each column: ColumnCount() columns,
  // then DrawQueued.
  int32_t ColumnCount() const;
  void QueueColumn(int32_t column, const PixelView& frame);
  void DrawQueued(const PixelView& frame);

  // While set, the composition adds every rectangle it draws to `mask`, in the pixels of
  // the water's own rectangle.
  void RecordDrawn(CoverageMask* mask) { wave_.RecordDrawn(mask); }

  // Puts the picture unmoved on its rectangle of `frame` (what shows before the first frame).
  void ShowPicture(const PixelView& frame) const;

 private:
  PixelRect area_;
  PixelBuffer own_;
  ConstPixelView picture_;
  WaveAnimation wave_;
};

}  // namespace tessal
