#pragma once
// The wave animation: each frame copies square blocks (kBlockSide) of the unchanged photograph
// (Master) onto the visible surface (Display), each block shifted along the diagonal
// by cos(WaveArg * AngleFactor) * Swell, where WaveArg grows with the block's distance
// from the centre. Qt-free: it works on plain 32-bit pixel buffers, so another program
// can reuse it as it stands.

#include <cstdint>
#include <vector>

#include "core/pixels/block_copy.h"
#include "core/wave/coverage.h"
#include "core/wave/wave_distance.h"
#include "core/wave/wave_variants.h"

namespace tessal {

// The angle constant is 3.1456 (not pi) divided by 180.
inline constexpr double kAngleFactor = 3.1456 / 180;
inline constexpr int16_t kBlockStep = kBlockSide - 1;  // from one block corner to the next
inline constexpr int16_t kPhaseWrap = 1075;

// The wave values of the saver window that carry from frame to frame.
struct WaveValues {
  int16_t Phase = 0;
  int16_t SwellCount = 0;
  int32_t Swell = 1;
  int32_t DistFactor = 1;
  int16_t BlockStep = kBlockStep;
  double AngleFactor = kAngleFactor;
  int32_t WaveArg = 0;
};

// The settings the loop reads.
struct WaveSettings {
  int16_t PhaseStep = 5;
  int16_t SwellHold = 500;
  int16_t MaxSwell = 30;
};

// What the loop asks of the window it runs in.
class WaveHost {
 public:
  virtual ~WaveHost() = default;
  virtual bool Running() const = 0;
  // After each column: handle every pending event.
  virtual void AfterColumn() = 0;
  // After each frame: put Display on the screen, then handle every pending event.
  virtual void AfterFrame() = 0;
};

// The phase and swell steps of a frame, on any set of wave values (one clock may drive
// several animations).
void AdvancePhase(WaveValues& v, const WaveSettings& s);
void AdvanceSwell(WaveValues& v, const WaveSettings& s);

class WaveAnimation {
 public:
  WaveAnimation(int32_t screenW, int32_t screenH) : screenW_(screenW), screenH_(screenH) {}

  // The composition variant: the best this processor runs unless TESSAL_WAVE_VARIANT names
  // another. Every variant draws the same pixels. False (and no change) for a variant this
  // processor does not run.
  WaveVariant Variant() const { return variant_; }
  bool SetVariant(WaveVariant variant);

  WaveValues& Values() { return v_; }
  const WaveValues& Values() const { return v_; }
  WaveSettings& Settings() { return s_; }
  DistTable& Table() { return table_; }
  const DistTable& Table() const { return table_; }
  int32_t ScreenW() const { return screenW_; }
  int32_t ScreenH() const { return screenH_; }

  // BuildDistTable for this screen (block corners only: the loop reads nothing else).
  bool BuildDistTable() { return table_.Build(screenW_, screenH_, kBlockStep); }

  // The loop: sets DistFactor 1, Swell 1 and BlockStep kBlockStep, then draws frames while the
  // host says it runs, calling the host after each column and after each frame, and
  // leaving at those points once it no longer runs.
  void Run(WaveHost& host, const ConstPixelView& master, const PixelView& display);

  // One frame's pieces, in the loop's order.
  void AdvancePhase();
  void ComposeColumn(int32_t x, const ConstPixelView& master, const PixelView& display);
  void AdvanceSwell();

  // A whole frame without pauses: AdvancePhase, every column, AdvanceSwell.
  void ComposeFrame(const ConstPixelView& master, const PixelView& display);
  // Every column of one frame at the values as they stand (no phase or swell step).
  void ComposeBlocks(const ConstPixelView& master, const PixelView& display);

  // One frame in steps, as a loop with a pause after each column draws it: the blocks of
  // column x queued (drawn at once where queuing cannot give the plain result), then
  // every queued block drawn in the queued order's result.
  void QueueColumn(int32_t x, const ConstPixelView& master, const PixelView& display);
  void DrawQueued(const ConstPixelView& master, const PixelView& display) {
    DrawPlanned(master, display);
  }

  // While set, every block drawn adds its rectangle (in the display's pixels) to `mask`.
  void RecordDrawn(CoverageMask* mask) { drawn_ = mask; }

  // The shift of a block for a wave argument: cos(WaveArg * AngleFactor) * Swell, with
  // the cosine remembered per argument (the same double every time).
  double ShiftFor(int32_t waveArg);

 private:
  using Placed = PlacedBlock;

  // Works out where every block of column x lands and queues it; nothing is drawn yet.
  void PlanColumn(int32_t x, const ConstPixelView& master, const PixelView& display);
  // Draws every queued block, with the same result as drawing them one by one in the
  // order they were queued, and empties the queue.
  void DrawPlanned(const ConstPixelView& master, const PixelView& display);
  // One block the plain way: its shift, then a clipped copy at once.
  void DrawBlock(int32_t x, int32_t y, const ConstPixelView& master, const PixelView& display);
  // The wave argument of the block at (x, y): from the table, or the last one when the
  // table does not hold it.
  int32_t WaveArgAt(int32_t x, int32_t y, int32_t column, int32_t row);
  // Whether queued drawing gives the plain result for these surfaces (16-pixel blocks,
  // separate memory) and a fast variant is chosen.
  bool CanPlan(const ConstPixelView& master, const PixelView& display) const;

  int32_t screenW_, screenH_;
  WaveVariant variant_ = WaveVariantFromEnvironment();
  WaveValues v_;
  WaveSettings s_;
  DistTable table_;
  std::vector<double> cosines_;  // by wave argument; NaN until worked out
  double cosinesFactor_ = 0.0;
  // Queued blocks: slotColumns_ per grid row, the first plannedColumns_ of them in use.
  std::vector<Placed> planned_;
  size_t slotRows_ = 0, slotColumns_ = 0, plannedColumns_ = 0;
  std::vector<uint32_t> gridStart_, gridFill_;  // per grid row: where its blocks start
  // Every queued block moved by the same amount across as down (true but for sums that
  // fall exactly on a half): the condition for drawing in the photograph's row order.
  bool evenMoves_ = true;
  CoverageMask* drawn_ = nullptr;
};

}  // namespace tessal
