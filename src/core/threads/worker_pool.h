#pragma once
// Threads that stay for the whole run and take one job each per round: the waters of
// the monitors beyond the first are composed on them while the calling thread does its
// own share. Qt-free.

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

#include "core/threads/processor_affinity.h"
#include "core/threads/thread_sync.h"

namespace tessal {

class WorkerPool {
 public:
  WorkerPool();
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Hands job i to worker i (threads are started as needed) and returns at once. The
  // round before must have been waited for.
  void Start(std::vector<std::function<void()>> jobs);
  // Returns once every job of the round has run (at once when none runs).
  void Wait();
  size_t Threads() const { return threads_.size(); }

 private:
  void Work(size_t index);
  // Keeps the workers off the caller's processor.
  void AvoidCaller();

  Lock m_;
  Condition wake_, done_;
  std::vector<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t round_ = 0;
  size_t pending_ = 0;
  bool quit_ = false;
  ProcessorAffinity affinity_;
  int avoided_ = -1;
};

}  // namespace tessal
