#pragma once
// A lock and the conditions waited on under it, for the worker pool's rounds. The system
// calls are in core/posix or core/win32: on Windows the slim lock and condition variable,
// which Wine runs on futexes, where winpthreads' condition variables go through the
// wineserver on every wait and wake.

#include <memory>

namespace tessal {

class Condition;

class Lock {
 public:
  Lock();
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  void Acquire();
  void Release();

  struct Impl;

 private:
  friend class Condition;
  std::unique_ptr<Impl> impl_;
};

// Holds a Lock for a scope.
class Hold {
 public:
  explicit Hold(Lock& lock) : lock_(lock) { lock_.Acquire(); }
  ~Hold() { lock_.Release(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  Lock& lock_;
};

class Condition {
 public:
  Condition();
  ~Condition();
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
  // Releases `lock` (held by the caller), sleeps until woken (or spuriously), holds it again.
  void Wait(Lock& lock);
  template <class Predicate>
  void Wait(Lock& lock, Predicate ready) {
    while (!ready()) Wait(lock);
  }
  void WakeAll();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessal
