/*
 * Advances one clock, gives its values to every water and composes the waters in groups, group 0
 * on the calling thread and the others through the pool. A full frame runs in a fixed order: phase
 * step, Follow, drawing, wait for the workers, swell step. Workers read waters_, groups_ and
 * frame_ without a lock, so these must not change until Wait returns.
 */
#include "core/wave/water_set.h"

#include "core/wave/frame_stats.h"

#include <ctime>
#include <numeric>

namespace tessal {

void WaterSet::SetWaters(std::vector<std::unique_ptr<Water>> waters) {
  waters_ = std::move(waters);
  stats_.cpuSeconds.assign(waters_.size(), 0.0);
  Group();
}

std::vector<std::unique_ptr<Water>> WaterSet::TakeWaters() {
  std::vector<std::unique_ptr<Water>> out = std::move(waters_);
  waters_.clear();
  groups_.clear();
  return out;
}

void WaterSet::Group() {
  // Connected by overlap: union of the waters that share a pixel, smallest index as root.
  const size_t n = waters_.size();
  std::vector<size_t> root(n);
  std::iota(root.begin(), root.end(), size_t{0});
  const auto find = [&](size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (waters_[i]->Area().Overlaps(waters_[j]->Area())) {
        const size_t a = find(i), b = find(j);
        // The smaller root wins, so water 0 stays a root and lands in group 0. If only 0 and 2 of
        // three waters overlap, root[2] becomes 0 and the groups are {0, 2} and {1}.
        if (a != b) root[std::max(a, b)] = std::min(a, b);
      }
  groups_.clear();
  std::vector<size_t> groupOf(n, SIZE_MAX);
  for (size_t i = 0; i < n; ++i) {
    const size_t r = find(i);
    if (groupOf[r] == SIZE_MAX) {
      groupOf[r] = groups_.size();
      groups_.emplace_back();
    }
    groups_[groupOf[r]].push_back(i);
  }
}

void WaterSet::ComposeGroup(size_t g, size_t from) {
  for (size_t k = from; k < groups_[g].size(); ++k) {
    const size_t i = groups_[g][k];
    const double t0 = counting_ ? ClockSeconds(CLOCK_THREAD_CPUTIME_ID) : 0;
    waters_[i]->Compose(frame_);
    // A water belongs to one group, so no two threads add to the same element.
    if (counting_) stats_.cpuSeconds[i] += ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
  }
}

void WaterSet::StartOthers() {
  std::vector<std::function<void()>> jobs;
  for (size_t g = 1; g < groups_.size(); ++g) jobs.emplace_back([this, g] { ComposeGroup(g, 0); });
  pool_.Start(std::move(jobs));
}

void WaterSet::ComposeFrame() {
  clock_.AdvancePhase();
  for (auto& w : waters_) w->Follow(clock_.Values());
  const double t0 = counting_ ? ClockSeconds(CLOCK_MONOTONIC) : 0;
  if (!groups_.empty()) {
    StartOthers();
    ComposeGroup(0, 0);
    pool_.Wait();
  }
  if (counting_) {
    stats_.wallSeconds += ClockSeconds(CLOCK_MONOTONIC) - t0;
    ++stats_.frames;
  }
  clock_.AdvanceSwell();
}

void WaterSet::Run(WaveHost& host) {
  clock_.Start();
  do {
    clock_.AdvancePhase();
    for (auto& w : waters_) w->Follow(clock_.Values());
    const double t0 = counting_ ? ClockSeconds(CLOCK_MONOTONIC) : 0;
    const double c0 = counting_ ? ClockSeconds(CLOCK_THREAD_CPUTIME_ID) : 0;
    if (!groups_.empty()) {
      StartOthers();
      // The workers must be done before anything they draw on can go, also when a
      // pause ends the program by unwinding.
      struct Join {
        WorkerPool& pool;
        ~Join() { pool.Wait(); }
      } join{pool_};
      Water& first = *waters_[groups_[0][0]];
      const int32_t columns = first.ColumnCount();
      for (int32_t c = 0; c < columns; ++c) {
        first.QueueColumn(c, frame_);
        host.AfterColumn();
        if (!host.Running()) {
          // Leaving mid-frame still draws the columns queued so far; the rest of group 0,
          // AfterFrame and the swell step are left out, while join waits for the workers.
          first.DrawQueued(frame_);
          return;
        }
      }
      first.DrawQueued(frame_);
      // This time also takes in StartOthers and the host's work on this thread in AfterColumn.
      if (counting_) stats_.cpuSeconds[groups_[0][0]] += ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - c0;
      ComposeGroup(0, 1);
    }
    if (counting_) {
      stats_.wallSeconds += ClockSeconds(CLOCK_MONOTONIC) - t0;
      ++stats_.frames;
    }
    // By now join has gone out of scope, so no worker is drawing while the host acts here.
    host.AfterFrame();
    clock_.AdvanceSwell();
  } while (host.Running());
}

}  // namespace tessal
