/*
 * Builds the lock and the condition on Windows' slim lock, taken exclusively, and its condition
 * variable; neither needs any clean-up call.
 */
#include "core/threads/thread_sync.h"

#include <windows.h>

namespace tessal {

struct Lock::Impl {
  SRWLOCK lock = SRWLOCK_INIT;
};

struct Condition::Impl {
  CONDITION_VARIABLE cv = CONDITION_VARIABLE_INIT;
};

Lock::Lock() : impl_(std::make_unique<Impl>()) {}
Lock::~Lock() = default;
void Lock::Acquire() { AcquireSRWLockExclusive(&impl_->lock); }
void Lock::Release() { ReleaseSRWLockExclusive(&impl_->lock); }

Condition::Condition() : impl_(std::make_unique<Impl>()) {}
Condition::~Condition() = default;
// The caller must hold the lock, which is let go during the sleep and held again on return. Wakes
// can be spurious, so test the awaited state in a loop.
void Condition::Wait(Lock& lock) { SleepConditionVariableSRW(&impl_->cv, &lock.impl_->lock, INFINITE, 0); }
void Condition::WakeAll() { WakeAllConditionVariable(&impl_->cv); }

}  // namespace tessal
