#pragma once
// FlockInstanceLock: the one-instance lock as an advisory lock on a file.

#include "platform/instance_lock.h"

namespace tessal {

// flock on tessal.lock in $XDG_RUNTIME_DIR (or, without one, in the temporary folder,
// named for the user).
class FlockInstanceLock final : public InstanceLock {
 public:
  bool TryAcquire() override;

 private:
  int fd_ = -1;
};

}  // namespace tessal
