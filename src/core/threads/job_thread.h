#pragma once
// One thread that runs jobs in the order they were posted, for work that may block for
// as long as a device or a file system does (a share whose server has gone, a sleeping
// disk). Nothing ever waits for it without a bound: at the end a job that does not come
// back is left running, and the process ends without it. Qt-free.

#include <chrono>
#include <functional>
#include <memory>

namespace tessal {

class JobThread {
 public:
  JobThread();
  // Runs the jobs still queued, then `last`, on the thread; waits for that at most
  // `endWait`, then leaves the thread to finish (or not) on its own.
  ~JobThread();
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

  void Post(std::function<void()> job);
  // Posts only when the queue is empty and no job runs: a watcher's tick that finds the
  // last one still running is dropped rather than piled up.
  bool PostIfIdle(std::function<void()> job);
  // True once every job posted has run, waiting at most `wait`.
  bool WaitIdle(std::chrono::milliseconds wait);
  // The job run after the others when this object goes (tearing down what the jobs
  // built, on the thread that built it), and the wait for it.
  void SetLast(std::function<void()> last, std::chrono::milliseconds endWait);

  struct Shared;

 private:
  std::shared_ptr<Shared> s_;
};

}  // namespace tessal
