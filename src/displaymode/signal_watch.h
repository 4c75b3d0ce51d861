#pragma once
// The signals that end the display mode (SIGTERM from the daemon, SIGINT, SIGHUP, and
// SIGUSR1, which xsecurelock sends for a reset: a fresh start from the daemon does that).
// They are blocked and read from a signalfd by a thread of this watch, so no handler runs
// on a random thread and the music is stopped on the way out. A display mode must end
// promptly on them whatever its X server does (a stopped server never answers a frame):
// if the orderly way out has not ended the process within the grace time, the watch
// ends it there and then.

#include <atomic>
#include <chrono>
#include <thread>

namespace tessal {

class SignalWatch {
 public:
  static constexpr std::chrono::milliseconds kGrace{50};

  // Blocks the signals for this thread and every thread started after it: make it
  // before any other thread exists.
  explicit SignalWatch(std::chrono::milliseconds grace = kGrace);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // True once one of the signals has arrived (the signal number in *signal).
  bool Pending(int* signal = nullptr) const;

 private:
  void Watch();

  std::chrono::milliseconds grace_;
  int fd_ = -1;      // the signalfd
  int stopFd_ = -1;  // an eventfd that ends the watch
  std::atomic<int> seen_{0};
  std::thread thread_;
};

}  // namespace tessal
