#pragma once
// One running instance: an advisory lock held for the life of the process. On Wayland
// there is no global window list to search, so the lock alone tells.

namespace tessal {

class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // Takes the lock without waiting; false when another process holds it. Once taken,
  // it is held until the process ends.
  virtual bool TryAcquire() = 0;
};

}  // namespace tessal
