#include "posix/flock_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tessal {

namespace {

// A start that only looks holds the lock for a moment; a start that meets it waits
// that moment out instead of giving up.
constexpr auto kLookWait = std::chrono::milliseconds(250);

// A folder only this user can reach: theirs, no link, no rights for group or others.
bool Private(const char* folder) {
  struct stat st {};
  return ::lstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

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
                                       const char* x11Display, const std::string& tmp) {
  std::string name = waylandDisplay && *waylandDisplay ? waylandDisplay
                     : x11Display                       ? x11Display
                                                        : "";
  auto flat = [](std::string text) {
    for (char& c : text)
      if (c == '/') c = '_';
    return text;
  };
  if (runtimeDir && runtimeDir[0] == '/' && Private(runtimeDir))
    return std::string(runtimeDir) + "/tessal-" + flat(name) + ".lock";
  // A Wayland socket name is only unique inside its runtime folder ("wayland-1" in
  // every session): out here the folder is part of the name, or two sessions of one
  // user would turn each other's savers away.
  if (waylandDisplay && *waylandDisplay && name[0] != '/' && runtimeDir && *runtimeDir)
    name = std::string(runtimeDir) + "/" + name;
  name = flat(name);
  // In the shared folder only inside a folder of our own, which no other user can fill.
  const std::string folder = tmp + "/tessal-" + std::to_string(::geteuid());
  (void)::mkdir(folder.c_str(), 0700);  // one already there is checked by Open
  return folder + "/" + name + ".lock";
}

int FlockInstanceLock::Open() {
  const std::string folder = path_.substr(0, path_.rfind('/'));
  int fd = -1;
  const char* why = nullptr;
  int error = 0;
  if (!Private(folder.c_str())) {
    why = "the folder is not this user's alone";
  } else {
    // O_NONBLOCK: a FIFO put there must not hang the start.
    fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
      error = errno;
    } else if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || !S_ISREG(st.st_mode)) {
      why = "it is not a file of this user";
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0 && !warned_) {
    warned_ = true;
    std::fprintf(stderr, "tessal: no single-instance lock at %s (%s); going on without it\n",
                 path_.c_str(), why ? why : std::strerror(error));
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
