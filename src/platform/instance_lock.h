#pragma once
// One running instance: an advisory lock held for the life of the process, taken before
// the window search so two starts in the same instant cannot both pass it. On Wayland
// there is no global window list to search, so the lock alone tells.

namespace tessal {

class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // Takes the lock; false when another process holds it. Once taken, it is held until
  // the process ends.
  virtual bool TryAcquire() = 0;
  // Whether no other process holds the lock now; it is not kept.
  virtual bool IsFree() = 0;
};

}  // namespace tessal
