#include "core/threads/worker_pool.h"

namespace tessal {

WorkerPool::WorkerPool() = default;

void WorkerPool::AvoidCaller() {
  // A woken thread is put beside the thread that woke it, which is busy with its own
  // share: the two would then take turns on one processor for the whole frame.
  const int cpu = ProcessorAffinity::Current();
  if (cpu < 0 || cpu == avoided_) return;
  if (affinity_.KeepOff(threads_, cpu)) avoided_ = cpu;
}

WorkerPool::~WorkerPool() {
  {
    Hold hold(m_);
    quit_ = true;
  }
  wake_.WakeAll();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Start(std::vector<std::function<void()>> jobs) {
  if (jobs.empty()) return;
  {
    Hold hold(m_);
    jobs_ = std::move(jobs);
    pending_ = jobs_.size();
    ++round_;
  }
  if (threads_.size() < jobs_.size()) avoided_ = -1;
  while (threads_.size() < jobs_.size()) {
    const size_t i = threads_.size();
    threads_.emplace_back([this, i] { Work(i); });
  }
  AvoidCaller();
  wake_.WakeAll();
}

void WorkerPool::Wait() {
  Hold hold(m_);
  done_.Wait(m_, [this] { return pending_ == 0; });
}

void WorkerPool::Work(size_t index) {
  size_t seen = 0;
  Hold hold(m_);
  for (;;) {
    wake_.Wait(m_, [&] { return quit_ || round_ != seen; });
    if (quit_) return;
    seen = round_;
    if (index >= jobs_.size()) continue;
    std::function<void()> job = jobs_[index];
    m_.Release();
    try {
      if (job) job();
    } catch (...) {
      // A job that fails leaves its water as it stood; the round still ends.
    }
    m_.Acquire();
    if (--pending_ == 0) done_.WakeAll();
  }
}

}  // namespace tessal
