/*
 * Puts the standard mutex and condition variable behind Lock and Condition, whose Impl types keep
 * those headers out of the interface.
 */
#include "core/threads/thread_sync.h"

#include <condition_variable>
#include <mutex>

namespace tessal {

struct Lock::Impl {
  std::mutex m;
};

struct Condition::Impl {
  std::condition_variable cv;
};

Lock::Lock() : impl_(std::make_unique<Impl>()) {}
Lock::~Lock() = default;
void Lock::Acquire() { impl_->m.lock(); }
void Lock::Release() { impl_->m.unlock(); }

Condition::Condition() : impl_(std::make_unique<Impl>()) {}
Condition::~Condition() = default;
void Condition::Wait(Lock& lock) {
  // The caller holds the mutex and keeps holding it afterwards.
  std::unique_lock<std::mutex> held(lock.impl_->m, std::adopt_lock);
  impl_->cv.wait(held);
  // Lets go without unlocking; otherwise the destructor of `held` would release the caller's
  // mutex.
  held.release();
}
void Condition::WakeAll() { impl_->cv.notify_all(); }

}  // namespace tessal
