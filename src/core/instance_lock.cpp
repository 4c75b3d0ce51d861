#include "core/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace tessal {

namespace {

// A start that only looks holds the lock for a moment; a start that meets it waits
// that moment out instead of giving up.
constexpr auto kLookWait = std::chrono::milliseconds(250);

}  // namespace

FlockInstanceLock::FlockInstanceLock()
    : path_(PathFor(std::getenv("XDG_RUNTIME_DIR"), std::getenv("WAYLAND_DISPLAY"),
                    std::getenv("DISPLAY"))) {}

namespace {
std::atomic<int> heldFd{-1};
}  // namespace

void FlockInstanceLock::LetGoAtEnd() {
  const int fd = heldFd.exchange(-1);
  if (fd >= 0) ::flock(fd, LOCK_UN);
}

FlockInstanceLock::~FlockInstanceLock() {
  if (fd_ >= 0 && heldFd == fd_) heldFd = -1;
  if (fd_ >= 0) ::close(fd_);
}

std::string FlockInstanceLock::PathFor(const char* runtimeDir, const char* waylandDisplay,
                                       const char* x11Display) {
  std::string name = waylandDisplay && *waylandDisplay ? waylandDisplay
                     : x11Display                       ? x11Display
                                                        : "";
  for (char& c : name)
    if (c == '/') c = '_';
  struct stat st {};
  if (runtimeDir && runtimeDir[0] == '/' && ::stat(runtimeDir, &st) == 0 && S_ISDIR(st.st_mode))
    return std::string(runtimeDir) + "/tessal-" + name + ".lock";
  return "/tmp/tessal-" + std::to_string(::getuid()) + "-" + name + ".lock";
}

int FlockInstanceLock::Open() const {
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  // In a shared folder another user could hold a file of that name against us.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool FlockInstanceLock::TryAcquire() {
  if (fd_ >= 0) return true;
  const int fd = Open();
  if (fd < 0) return true;
  const auto end = std::chrono::steady_clock::now() + kLookWait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;  // kept open: the lock goes with the process
      heldFd = fd;
      return true;
    }
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool unusable = errno != EWOULDBLOCK;
  ::close(fd);
  return unusable;
}

bool FlockInstanceLock::IsFree() {
  if (fd_ >= 0) return true;
  const int fd = Open();
  if (fd < 0) return true;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
  ::close(fd);  // lets go again at once
  return free;
}

}  // namespace tessal
