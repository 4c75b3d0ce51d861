/*
 * Collects timestamps for the first photograph shown and for the first and last frames, with the
 * process CPU time at both frames, and writes them as name and value lines. Nothing is measured or
 * written unless On() holds.
 */
#include "core/frame_stats.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tessal {

namespace {
double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
}  // namespace

FrameStats::FrameStats(std::string path) : path_(std::move(path)) {
  if (!On()) return;
  monotonicAtStart_ = Seconds(CLOCK_MONOTONIC);
  wallAtStart_ = Seconds(CLOCK_REALTIME);
}

FrameStats FrameStats::FromEnvironment() {
  const char* p = std::getenv("TESSAL_FRAME_STATS");
  return FrameStats(p ? p : "");
}

void FrameStats::PhotographShown() {
  // Zero means not yet shown, so later calls keep the first time.
  if (On() && shown_ == 0) shown_ = Seconds(CLOCK_MONOTONIC);
}

void FrameStats::FramePresented() {
  if (!On()) return;
  lastFrame_ = Seconds(CLOCK_MONOTONIC);
  cpuLastFrame_ = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  // The first frame fills both pairs, so a single-frame run reports equal first and last values.
  if (frames_++ == 0) {
    firstFrame_ = lastFrame_;
    cpuFirstFrame_ = cpuLastFrame_;
  }
}

bool FrameStats::Write() const {
  if (!On()) return false;
  std::FILE* f = std::fopen(path_.c_str(), "w");
  if (!f) return false;
  std::fprintf(f,
               "photograph_shown %.6f\nfirst_frame %.6f\nlast_frame %.6f\nframes %lld\n"
               "cpu_at_first_frame %.6f\ncpu_at_last_frame %.6f\ncpu_at_end %.6f\n",
               shown_ == 0 ? 0.0 : Wall(shown_), frames_ == 0 ? 0.0 : Wall(firstFrame_),
               frames_ == 0 ? 0.0 : Wall(lastFrame_), static_cast<long long>(frames_), cpuFirstFrame_,
               cpuLastFrame_, Seconds(CLOCK_PROCESS_CPUTIME_ID));
  // The text is buffered, so a full disk may show only when fclose flushes it.
  return std::fclose(f) == 0;
}

}  // namespace tessal
