/*
 * Runs queued jobs one at a time on a detached thread. The object and the thread share one state
 * block, guarded by one mutex, and one condition variable serves both directions: posting wakes
 * the thread, and the thread wakes WaitIdle and the destructor. On ending, the thread empties the
 * queue, runs the last job and reports that it has ended.
 */
#include "core/threads/job_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tessal {

struct JobThread::Shared {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::function<void()>> queue;
  bool busy = false;
  bool ending = false;
  bool ended = false;
  std::function<void()> last;
  std::chrono::milliseconds endWait{0};
};

namespace {
// Holds only the shared state: a thread left running outlives the JobThread.
void Run(std::shared_ptr<JobThread::Shared> s) {
  std::unique_lock lk(s->m);
  for (;;) {
    s->cv.wait(lk, [&] { return s->ending || !s->queue.empty(); });
    // An empty queue after the wait means ending is set; jobs still queued run first.
    if (s->queue.empty()) break;
    std::function<void()> job = std::move(s->queue.front());
    s->queue.pop_front();
    s->busy = true;
    // Unlocked while the job runs, so others can post meanwhile, and so can the job itself.
    lk.unlock();
    job();
    // Destroys what the job captured outside the lock and before busy is cleared, so WaitIdle does
    // not report idle while captures are still alive.
    job = nullptr;
    lk.lock();
    s->busy = false;
    s->cv.notify_all();
  }
  std::function<void()> last = std::move(s->last);
  lk.unlock();
  if (last) last();
  lk.lock();
  s->ended = true;
  s->cv.notify_all();
}
}  // namespace

// Detached because std::thread has no join with a time limit; the destructor waits on ended
// instead.
JobThread::JobThread() : s_(std::make_shared<Shared>()) { std::thread(Run, s_).detach(); }

JobThread::~JobThread() {
  std::unique_lock lk(s_->m);
  s_->ending = true;
  s_->cv.notify_all();
  // Without SetLast, endWait is 0 and this does not wait for the thread to end.
  s_->cv.wait_for(lk, s_->endWait, [&] { return s_->ended; });
}

void JobThread::Post(std::function<void()> job) {
  std::lock_guard lk(s_->m);
  s_->queue.push_back(std::move(job));
  s_->cv.notify_all();
}

bool JobThread::PostIfIdle(std::function<void()> job) {
  std::lock_guard lk(s_->m);
  if (s_->busy || !s_->queue.empty()) return false;
  s_->queue.push_back(std::move(job));
  s_->cv.notify_all();
  return true;
}

bool JobThread::WaitIdle(std::chrono::milliseconds wait) {
  std::unique_lock lk(s_->m);
  return s_->cv.wait_for(lk, wait, [&] { return !s_->busy && s_->queue.empty(); });
}

void JobThread::SetLast(std::function<void()> last, std::chrono::milliseconds endWait) {
  std::lock_guard lk(s_->m);
  s_->last = std::move(last);
  s_->endWait = endWait;
}

}  // namespace tessal
