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

  // A lock file that cannot be had (no private folder, something else at its name)
  // leaves the window search alone to decide: both answer true then, and one line on
  // standard error says so.
  bool TryAcquire() override;
  bool IsFree() override;

  // One lock per user and display: $XDG_RUNTIME_DIR/tessal-DISPLAY.lock, or
  // TMP/tessal-UID/DISPLAY.lock (the folder made 0700 if missing) when XDG_RUNTIME_DIR is
  // unset or not a folder of this user's alone. The display is the Wayland one where
  // there is one (an X11 client there runs on its XWayland), else the X11 one.
  static std::string PathFor(const char* runtimeDir, const char* waylandDisplay,
                             const char* x11Display, const std::string& tmp = "/tmp");

  // Lets go of the lock this process holds, at its very end: a thread stuck in a file
  // system that does not answer keeps the process, and its open files, from going.
  static void LetGoAtEnd();

 private:
  int Open();
  std::string path_;
  int fd_ = -1;
  bool warned_ = false;
};

}  // namespace tessal
