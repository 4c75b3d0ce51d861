#include "x11/linux_process.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

#include "x11/saver_flags.h"

namespace tessal {

namespace {

// mkdir -p, private to the user like other configuration folders.
void MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
  }
}

std::string HomeFolder(const char* home) {
  if (home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

}  // namespace

std::string SettingsFolderFor(const std::string& executableFolder, const char* xdgConfigHome,
                              const char* home) {
  if (!executableFolder.empty()) {
    const std::string ini = executableFolder + "/Tessal.ini";
    if (::access(executableFolder.c_str(), W_OK) == 0 || ::access(ini.c_str(), F_OK) == 0)
      return executableFolder;
  }
  std::string base = xdgConfigHome && xdgConfigHome[0] == '/' ? std::string(xdgConfigHome)
                                                               : HomeFolder(home) + "/.config";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string folder = (base == "/" ? "" : base) + "/tessal";
  MakeFolders(folder);
  return folder;
}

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

std::string LinuxProcess::ExecutableFolder() const {
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string folder;
  if (n > 0) {
    folder.assign(exe, static_cast<size_t>(n));
    const size_t slash = folder.rfind('/');
    folder = slash == 0 ? "/" : slash == std::string::npos ? "." : folder.substr(0, slash);
  }
  return SettingsFolderFor(folder, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

void LinuxProcess::EndNow(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Requests still queued (an ungrab, a cursor change) must reach the server before
  // the connection goes with the process.
  if (xcb_connection_t* c = X11SaverFlags::QtConnection()) xcb_flush(c);
  ::_exit(status);
}

}  // namespace tessal
