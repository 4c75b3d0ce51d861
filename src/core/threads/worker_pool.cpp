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
    std::lock_guard lock(m_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Start(std::vector<std::function<void()>> jobs) {
  if (jobs.empty()) return;
  {
    std::lock_guard lock(m_);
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
  wake_.notify_all();
}

void WorkerPool::Wait() {
  std::unique_lock lock(m_);
  done_.wait(lock, [this] { return pending_ == 0; });
}

void WorkerPool::Work(size_t index) {
  size_t seen = 0;
  std::unique_lock lock(m_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || round_ != seen; });
    if (quit_) return;
    seen = round_;
    if (index >= jobs_.size()) continue;
    std::function<void()> job = jobs_[index];
    lock.unlock();
    try {
      if (job) job();
    } catch (...) {
      // A job that fails leaves its water as it stood; the round still ends.
    }
    lock.lock();
    if (--pending_ == 0) done_.notify_all();
  }
}

}  // namespace tessal
