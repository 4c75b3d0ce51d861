#pragma once
// Measurement of the running saver: when TESSAL_FRAME_STATS names a file, the saver notes
// when the photograph first reached the screen, when each frame was presented and the
// process CPU time, and writes them to that file as it ends. Without the variable
// nothing is recorded and nothing is written.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace tessal {

struct ComposeStats;

// The time of a clock (CLOCK_MONOTONIC, CLOCK_THREAD_CPUTIME_ID, ...) in seconds.
double ClockSeconds(clockid_t clock);

class FrameStats {
 public:
  // Off unless `path` is non-empty.
  explicit FrameStats(std::string path = {});
  // From the environment variable TESSAL_FRAME_STATS.
  static FrameStats FromEnvironment();

  bool On() const { return !path_.empty(); }
  // The first call counts: the photograph is on the screen.
  void PhotographShown();
  // A composed frame went to the screen.
  void FramePresented();
  // Writes the figures as "name value" lines (times in seconds since the epoch, CPU in
  // seconds of this process), with the composition's own counts when given (its wall
  // time and the CPU of each monitor's water). The times are measured on the monotonic
  // clock from the moment the object was made, so a step of the wall clock does not bend
  // the intervals between them. Each presented frame's time follows as a "frame_at" line
  // (the first kMaxFrameTimes of them), so a script can count the frames of any span of
  // its own. False when off or the file cannot be written.
  bool Write(const ComposeStats* compose = nullptr) const;

  int64_t Frames() const { return frames_; }
  static constexpr size_t kMaxFrameTimes = size_t{1} << 20;  // over four hours at 60 Hz

 private:
  // Seconds since the epoch at the monotonic time t.
  double Wall(double t) const { return wallAtStart_ + (t - monotonicAtStart_); }

  std::string path_;
  double wallAtStart_ = 0, monotonicAtStart_ = 0;
  double shown_ = 0, firstFrame_ = 0, lastFrame_ = 0;
  double cpuFirstFrame_ = 0, cpuLastFrame_ = 0;
  int64_t frames_ = 0;
  std::vector<double> frameTimes_;  // monotonic
};

}  // namespace tessal
