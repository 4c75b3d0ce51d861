/*
 * Chooses the settings folder by probing the file system, and makes a folder path on request.
 * SettingsPlaceFor tries the executable's folder first, then turns to UserFolder, which asks
 * HomeFolder for a base when no absolute one is given. MakeFolders is a separate step.
 */
#include "posix/settings_place.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "posix/posix_file_store.h"

namespace tessal {

namespace {

std::string HomeFolder(const char* home) {
  if (home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string UserFolder(const char* xdgConfigHome, const char* home) {
  std::string base = xdgConfigHome && xdgConfigHome[0] == '/' ? std::string(xdgConfigHome)
                                                               : HomeFolder(home) + "/.config";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // A base of "/" is emptied first, giving "/tessal" and not "//tessal".
  return (base == "/" ? "" : base) + "/tessal";
}

}  // namespace

SettingsPlace SettingsPlaceFor(const std::string& executableFolder, const char* xdgConfigHome,
                               const char* home) {
  SettingsPlace place;
  if (!executableFolder.empty()) {
    const std::string ini = executableFolder + "/Tessal.ini";
    struct stat st {};
    if (::stat(ini.c_str(), &st) == 0) {
      // Whatever stands there is this user's to write (a folder of that name too: the
      // save then says why it fails).
      if (CanWrite(ini)) return {executableFolder, {}};
      // Present but not writable: kept as defaults, while the folder below becomes the user's own.
      place.defaults = ini;
    } else if (::access(executableFolder.c_str(), W_OK | X_OK) == 0) {
      return {executableFolder, {}};
    }
  }
  place.folder = UserFolder(xdgConfigHome, home);
  return place;
}

int MakeFolders(const std::string& path) {
  // "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4; starting at 1 skips the root slash.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
  }
  // EEXIST also comes from a plain file of that name, so the final path is checked.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

}  // namespace tessal
