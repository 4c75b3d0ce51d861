#pragma once
// The waters of every monitor on one frame, driven by one clock and composed in
// parallel: the first water (the primary monitor's) on the calling thread, with the
// loop's pause after each of its columns; the others meanwhile on workers. Waters whose
// rectangles overlap are composed one after another on the same thread, in list order
// (the later covers the earlier), so no two threads ever write the same pixel. Qt-free.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/wave/water.h"
#include "core/threads/worker_pool.h"

namespace tessal {

// What one run of frames cost, when asked to count (the benchmark script reads it).
struct ComposeStats {
  int64_t frames = 0;
  double wallSeconds = 0;            // from the phase step to the last water drawn
  std::vector<double> cpuSeconds;    // per water, on the thread that composed it
};

class WaterSet {
 public:
  WaveClock& Clock() { return clock_; }
  const WaveClock& Clock() const { return clock_; }

  // The waters, the primary monitor's first. Replacing them is safe between frames only
  // (from the host's AfterFrame, or outside Run).
  void SetWaters(std::vector<std::unique_ptr<Water>> waters);
  const std::vector<std::unique_ptr<Water>>& Waters() const { return waters_; }
  // Hands the waters over (to keep those a new layout still has).
  std::vector<std::unique_ptr<Water>> TakeWaters();
  // The frame every water draws into; safe to change between frames only.
  void SetFrame(const PixelView& frame) { frame_ = frame; }
  const PixelView& Frame() const { return frame_; }

  // One frame without pauses: phase step, every water, swell step.
  void ComposeFrame();
  // The saver's loop: starts the clock, then draws frames while the host says it runs,
  // pausing after each column of the first water and after each frame, and leaving at
  // those points once the host no longer runs.
  void Run(WaveHost& host);

  // Counting of the composition's time (off unless switched on).
  void CountStats(bool on) { counting_ = on; }
  const ComposeStats& Stats() const { return stats_; }

 private:
  // Each group's waters in order; group 0 holds the first water.
  void Group();
  // Starts every group but the first on the workers.
  void StartOthers();
  void ComposeGroup(size_t g, size_t from);

  WaveClock clock_;
  std::vector<std::unique_ptr<Water>> waters_;
  std::vector<std::vector<size_t>> groups_;
  PixelView frame_;
  WorkerPool pool_;
  bool counting_ = false;
  ComposeStats stats_;
};

}  // namespace tessal
