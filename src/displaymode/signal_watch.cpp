#include "displaymode/signal_watch.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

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

SignalWatch::SignalWatch() {
  const sigset_t set = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

SignalWatch::~SignalWatch() {
  if (fd_ >= 0) close(fd_);
}

bool SignalWatch::Pending(int* signal) {
  if (!seen_ && fd_ >= 0) {
    signalfd_siginfo info{};
    if (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
      seen_ = static_cast<int>(info.ssi_signo);
  }
  if (signal) *signal = seen_;
  return seen_ != 0;
}

}  // namespace tessal
