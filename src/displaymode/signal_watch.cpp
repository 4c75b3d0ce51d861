#include "displaymode/signal_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>

namespace tessal {

namespace {
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) sigaddset(&set, s);
  return set;
}
}  // namespace

SignalWatch::SignalWatch(std::chrono::milliseconds grace) : grace_(grace) {
  const sigset_t set = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd_ >= 0 && stopFd_ >= 0) thread_ = std::thread(&SignalWatch::Watch, this);
}

SignalWatch::~SignalWatch() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    if (write(stopFd_, &one, sizeof one) < 0) {
      // Cannot fail on a fresh eventfd; the join below would then wait for a signal.
    }
    thread_.join();
  }
  if (fd_ >= 0) close(fd_);
  if (stopFd_ >= 0) close(stopFd_);
}

bool SignalWatch::Pending(int* signal) const {
  const int s = seen_.load();
  if (signal) *signal = s;
  return s != 0;
}

void SignalWatch::Watch() {
  pollfd fds[2] = {{stopFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;  // EINTR
    if (fds[0].revents != 0) return;
    signalfd_siginfo info{};
    if (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      seen_.store(static_cast<int>(info.ssi_signo));
      break;
    }
  }
  // The main loop notices between frames and ends in order; one that waits on the X
  // server does not get there.
  pollfd stop{stopFd_, POLLIN, 0};
  while (poll(&stop, 1, static_cast<int>(grace_.count())) < 0) {
  }
  if (stop.revents != 0) return;
  _exit(0);
}

}  // namespace tessal
