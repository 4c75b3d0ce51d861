#pragma once
// The signals that end the display mode (SIGTERM from the daemon, SIGINT, SIGHUP, and
// SIGUSR1, which xsecurelock sends for a reset: a fresh start from the daemon does that).
// They are blocked and read from a signalfd, so no handler runs on a random thread and
// the music is stopped on the way out.

namespace tessal {

class SignalWatch {
 public:
  // Blocks the signals for this thread and every thread started after it: make it
  // before any other thread exists.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // True once one of the signals has arrived (the signal number in *signal).
  bool Pending(int* signal = nullptr);
  // The descriptor that becomes readable when a signal arrives.
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  int seen_ = 0;
};

}  // namespace tessal
