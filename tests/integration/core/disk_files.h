#pragma once
// Small helpers of the tests on real files: bytes in and out, a folder's entries,
// running a step as another user (tests run as root, which ignores file modes), and a
// TessalB on a real settings file.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include "core/settings/ini_profile.h"
#include "core/settings/settings_file.h"
#include "doubles/startup_fixture.h"
#include "posix/posix_file_store.h"

namespace tessal::test {

// The bytes of a regular file ("<none>" for anything else: a FIFO must not hang the
// test), written and read with the very bytes of the name.
inline std::string ReadBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return "<none>";
  }
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return out;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// The names in a folder, hidden ones included, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs fn in a child process as `uid` (with `gid` and the supplementary `groups`; uid 0
// stays root) and gives fn's result; -1000 when the child did not return one.
inline int RunAs(uid_t uid, const std::function<int()>& fn, gid_t gid = 65534,
                 const std::vector<gid_t>& groups = {}) {
  int fds[2];
  if (::pipe(fds) != 0) return -1000;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (uid != 0 && (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
                     ::setuid(uid) != 0))
      ::_exit(100);
    const int result = fn();
    (void)!::write(fds[1], &result, sizeof result);
    ::_exit(0);
  }
  ::close(fds[1]);
  int result = -1000;
  if (::read(fds[0], &result, sizeof result) != sizeof result) result = -1000;
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return result;
}

// fn without the right to write where only root may: as the user nobody when the tests
// run as root, else as ourselves.
inline int Unprivileged(const std::function<int()>& fn) {
  return ::geteuid() == 0 ? RunAs(65534, fn) : fn();
}

// A TessalB whose settings file is Tessal.ini in a fresh folder, on the real profile.
struct FileFixture {
  QTemporaryDir dir;
  Log log;
  FakeWindows windows{log};
  FakeSystem system{log};
  FakeCursor cursor{log};
  PosixFileStore files;
  IniProfile profile{files};
  FakeProcess process{log};
  TessalB b{{windows, system, cursor, profile, process}};

  FileFixture() { process.folder = dir.path().toStdString(); }
  std::string Ini() const { return b.SettingsPath(); }
  void Save(const std::string& swell, const std::string& kind, const std::string& repeat,
            const std::string& file) {
    b.PutIniString("Section", "最大のうねり", swell, Ini());
    b.PutIniString("Section", "BGM区分", kind, Ini());
    b.PutIniString("Section", "BGMﾘﾋﾟｰﾄ", repeat, Ini());
    b.PutIniString("Section", "BGMﾌｧｲﾙ", file, Ini());
  }
  // What the folder holds, hidden files included.
  std::vector<std::string> Entries() const {
    std::vector<std::string> v;
    for (const QString& e :
         QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
      v.push_back(e.toStdString());
    return v;
  }
};

}  // namespace tessal::test
