#pragma once
// FlockInstanceLock: the one-instance lock as an flock on a file. The kernel drops it
// when the process ends, however it ends. Plain POSIX, so every display system uses it.

#include <string>

#include "platform/instance_lock.h"

namespace tessal {

class FlockInstanceLock final : public InstanceLock {
 public:
  // The lock of this user and session (PathFor on the environment).
  FlockInstanceLock();
  explicit FlockInstanceLock(std::string path) : path_(std::move(path)) {}
  ~FlockInstanceLock() override;
  FlockInstanceLock(const FlockInstanceLock&) = delete;
  FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;

  // A lock file that cannot be had (no folder, another user's file) leaves the window
  // search alone to decide: both answer true then.
  bool TryAcquire() override;
  bool IsFree() override;

  // One lock per user and display: $XDG_RUNTIME_DIR/tessal-DISPLAY.lock, or
  // /tmp/tessal-UID-DISPLAY.lock when XDG_RUNTIME_DIR is unset or no folder. The display
  // is the Wayland one where there is one (an X11 client there runs on its XWayland),
  // else the X11 one.
  static std::string PathFor(const char* runtimeDir, const char* waylandDisplay,
                             const char* x11Display);

  // Lets go of the lock this process holds, at its very end: a thread stuck in a file
  // system that does not answer keeps the process, and its open files, from going.
  static void LetGoAtEnd();

 private:
  int Open() const;
  std::string path_;
  int fd_ = -1;
};

}  // namespace tessal
