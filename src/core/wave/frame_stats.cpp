/*
 * Collects frame times in memory while the saver runs and writes them out in one go. Each
 * recording method returns at once when the path is empty. Times are kept as monotonic readings,
 * and Write turns them into wall-clock times through the pair of clock readings taken by the
 * constructor.
 */
#include "core/wave/frame_stats.h"

#include "core/wave/water_set.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tessal {

double ClockSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

FrameStats::FrameStats(std::string path) : path_(std::move(path)) {
  if (!On()) return;
  // These two readings tie the clocks together: with 100 here and 5000 on the wall clock, a frame
  // at 102.5 is written as 5002.5.
  monotonicAtStart_ = ClockSeconds(CLOCK_MONOTONIC);
  wallAtStart_ = ClockSeconds(CLOCK_REALTIME);
}

FrameStats FrameStats::FromEnvironment() {
  const char* p = std::getenv("TESSAL_FRAME_STATS");
  return FrameStats(p ? p : "");
}

void FrameStats::PhotographShown() {
  // 0 stands for not shown yet, so later calls leave the first time alone.
  if (On() && shown_ == 0) shown_ = ClockSeconds(CLOCK_MONOTONIC);
}

void FrameStats::FramePresented() {
  if (!On()) return;
  lastFrame_ = ClockSeconds(CLOCK_MONOTONIC);
  // This clock adds up the CPU time of all threads of the process.
  cpuLastFrame_ = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
  // Past the limit only the list stops growing; the frame count and the last frame's time go on.
  if (frameTimes_.size() < kMaxFrameTimes) frameTimes_.push_back(lastFrame_);
  if (frames_++ == 0) {
    firstFrame_ = lastFrame_;
    cpuFirstFrame_ = cpuLastFrame_;
  }
}

bool FrameStats::Write(const ComposeStats* compose) const {
  if (!On()) return false;
  std::FILE* f = std::fopen(path_.c_str(), "wb");  // the same bytes on Windows: no CR before each LF
  if (!f) return false;
  // An event that did not happen is written as 0, since Wall(0) would give a misleading time.
  std::fprintf(f,
               "photograph_shown %.6f\nfirst_frame %.6f\nlast_frame %.6f\nframes %lld\n"
               "cpu_at_first_frame %.6f\ncpu_at_last_frame %.6f\ncpu_at_end %.6f\n",
               shown_ == 0 ? 0.0 : Wall(shown_), frames_ == 0 ? 0.0 : Wall(firstFrame_),
               frames_ == 0 ? 0.0 : Wall(lastFrame_), static_cast<long long>(frames_), cpuFirstFrame_,
               cpuLastFrame_, ClockSeconds(CLOCK_PROCESS_CPUTIME_ID));
  if (compose) {
    std::fprintf(f, "composed_frames %lld\ncompose_wall %.6f\nmonitors %zu\n",
                 static_cast<long long>(compose->frames), compose->wallSeconds,
                 compose->cpuSeconds.size());
    for (size_t i = 0; i < compose->cpuSeconds.size(); ++i)
      std::fprintf(f, "compose_cpu_%zu %.6f\n", i + 1, compose->cpuSeconds[i]);
  }
  for (const double t : frameTimes_) std::fprintf(f, "frame_at %.6f\n", Wall(t));
  // Buffered output may reach the file only at fclose, so its result shows a late write error,
  // such as a full disk.
  return std::fclose(f) == 0;
}

}  // namespace tessal
