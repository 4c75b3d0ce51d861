#include "core/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tessal {

bool FlockInstanceLock::TryAcquire() {
  if (fd_ >= 0) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string path = runtime && *runtime == '/'
                               ? std::string(runtime) + "/tessal.lock"
                               : "/tmp/tessal-" + std::to_string(getuid()) + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // No lock file to be had: nothing tells of another instance, so this one runs.
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;  // kept open: the lock goes with the process
  return true;
}

}  // namespace tessal
