#include "x11/linux_process.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

#include "posix/flock_instance_lock.h"
#include "x11/saver_flags.h"

namespace tessal {

LinuxProcess::LinuxProcess(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
}

std::string LinuxProcess::ArgumentText() const {
  std::string text;
  for (size_t i = 0; i < args_.size(); ++i) {
    if (i) text += ' ';
    text += args_[i];
  }
  return text;
}

SettingsPlace LinuxProcess::Place() const {
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string folder;
  if (n > 0) {
    folder.assign(exe, static_cast<size_t>(n));
    const size_t slash = folder.rfind('/');
    folder = slash == 0 ? "/" : slash == std::string::npos ? "." : folder.substr(0, slash);
  }
  return SettingsPlaceFor(folder, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string LinuxProcess::ExecutableFolder() const { return Place().folder; }

std::string LinuxProcess::DefaultsFile() const { return Place().defaults; }

int LinuxProcess::MakeSettingsFolder() const { return MakeFolders(Place().folder); }

void LinuxProcess::EndNow(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Requests still queued (an ungrab, a cursor change) must reach the server before
  // the connection goes with the process.
  if (xcb_connection_t* c = X11SaverFlags::QtConnection()) xcb_flush(c);
  // A thread inside a file system that does not answer (a music file on a share whose
  // server has gone) keeps the process from dying until it answers, and with it its
  // open files: the window, the grabs and the instance lock are let go of here all the
  // same. (The other threads are gone with _exit; the sound stream falls silent.)
  X11SaverFlags::TakeDownAtEnd(X11SaverFlags::QtConnection());
  FlockInstanceLock::LetGoAtEnd();
  ::_exit(status);
}

}  // namespace tessal
