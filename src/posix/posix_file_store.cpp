#include "posix/posix_file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

namespace tessal {

namespace {

constexpr std::string_view kTempPrefix = ".Tessal.ini.";
// Links followed before giving up, as the kernel does.
constexpr int kMaxLinks = 40;
// A file changed less than this ago may be in the middle of another program's write.
constexpr auto kSettle = std::chrono::milliseconds(30);
// How long a read waits for a file that keeps changing before taking what it has.
constexpr auto kSettleLimit = std::chrono::seconds(2);

bool ChangedJustNow(const struct stat& st) {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t ago = (static_cast<int64_t>(now.tv_sec) - st.st_ctim.tv_sec) * 1000000000 +
                      (now.tv_nsec - st.st_ctim.tv_nsec);
  const int64_t settle = std::chrono::nanoseconds(kSettle).count();
  return ago < settle && ago > -settle;
}

FileStamp StampOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Closes fd (when open) and gives `why`, so the caller can say why.
int Fail(int fd, int why) {
  if (fd >= 0) ::close(fd);
  return why;
}

// Why a file of this kind is no settings file.
int NotRegular(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP; }

bool WriteAll(int fd, std::string_view data) {
  off_t at = 0;
  while (!data.empty()) {
    const ssize_t n = ::pwrite(fd, data.data(), data.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
    at += n;
  }
  return true;
}

// Reads the open file whole, at most limit bytes; kErrTooLarge beyond.
int ReadOpen(int fd, size_t limit, std::string& out) {
  out.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
      if (out.size() > limit) return kErrTooLarge;
    } else if (n == 0) {
      return 0;
    } else if (errno != EINTR) {
      return errno;
    }
  }
}

// Where a write goes: the file the path names, through this user's own links only.
struct Target {
  int error = 0;
  std::string folder;  // no links in it
  std::string name;
  bool linked = false;  // reached through a link: the file must be this user's too
};

Target Refused(int why) {
  Target t;
  t.error = why;
  return t;
}

Target Resolve(const std::string& path) {
  Target t;
  std::string p = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return Refused(errno);
      break;  // no file yet: it is made here
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (hops == kMaxLinks) return Refused(ELOOP);
    if (st.st_uid != ::geteuid()) return Refused(kErrForeignLink);
    char to[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), to, sizeof to - 1);
    if (n < 0) return Refused(errno);
    const std::string next(to, static_cast<size_t>(n));
    p = !next.empty() && next.front() == '/' ? next : FolderOf(p) + "/" + next;
    t.linked = true;
  }
  char folder[PATH_MAX];
  if (!::realpath(FolderOf(p).c_str(), folder)) return Refused(errno);
  t.folder = folder;
  t.name = NameOf(p);
  if (t.name.empty() || t.name == "." || t.name == "..") return Refused(EISDIR);
  return t;
}

// A new file beside the old one, flushed, then renamed over it: the file is either the
// old or the new one. Owner group and mode are the old file's where this user may set
// them. The old file must still be `was` at the rename.
int Replace(int dir, const std::string& name, std::string_view data,
            const struct stat* old, const std::optional<FileStamp>& was) {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = std::string(kTempPrefix) + std::to_string(::getpid()) + "." +
           std::to_string(counter++) + "." + std::to_string(rd() & 0xFFFFFF);
    fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  old ? (old->st_mode & 0666) : 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  bool ok = WriteAll(fd, data);
  if (ok && old) {
    // The group first: a change of group clears the set-id bits the mode then restores.
    // A group this user is no member of cannot be kept.
    if (old->st_gid != ::getegid()) (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    ok = ::fchmod(fd, old->st_mode & 07777) == 0;
  }
  ok = ok && ::fsync(fd) == 0;
  int why = errno;
  if (::close(fd) != 0 && ok) ok = false, why = errno;
  if (ok) {
    // Another program may have rewritten the file while this one was written.
    struct stat now {};
    const bool there = ::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (there != was.has_value() || (there && StampOf(now) != *was)) ok = false, why = kErrChanged;
  }
  if (ok && ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) ok = false, why = errno;
  if (!ok) {
    ::unlinkat(dir, temp.c_str(), 0);
    return why;
  }
  ::fsync(dir);  // the rename itself reaches the disk
  return 0;
}

// Over the old bytes, for a file whose folder takes no new file or that is another
// user's. The room is reserved without changing the size, so a full disk fails before
// any byte changes and a crash leaves no NUL bytes behind the text; a shorter text is
// written with line ends over the old tail before the cut, so a crash before the cut
// leaves the new text and blank lines, never old text after it.
int WriteInPlace(int dir, const std::string& name, std::string_view data, const FileStamp& was) {
  const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Fail(fd, errno);
  if (!S_ISREG(st.st_mode)) return Fail(fd, NotRegular(st));
  if (StampOf(st) != was) return Fail(fd, kErrChanged);
  const auto size = static_cast<off_t>(data.size());
  std::string padded;
  if (size > st.st_size) {
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS && errno != EINVAL)
      return Fail(fd, errno);
  } else if (size < st.st_size) {
    padded.assign(data);
    padded.append(static_cast<size_t>(st.st_size - size), '\n');
    data = padded;
  }
  if (!WriteAll(fd, data) || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0)
    return Fail(fd, errno);
  return ::close(fd) == 0 ? 0 : errno;
}

}  // namespace

bool CanWrite(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // A file without any write bit is read-only even to the superuser.
  if ((st.st_mode & 0222) == 0) {
    errno = EACCES;
    return false;
  }
  return ::access(path.c_str(), W_OK) == 0;
}

void RemoveStaleTemporaries(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.substr(0, kTempPrefix.size()) != kTempPrefix) continue;
    const std::string_view rest = name.substr(kTempPrefix.size());
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 9) continue;
    pid_t pid = 0;
    bool digits = true;
    for (const char c : rest.substr(0, dot)) {
      digits = digits && c >= '0' && c <= '9';
      pid = pid * 10 + (c - '0');
    }
    if (!digits || pid <= 0) continue;
    // Only a write whose process has gone, and only our own files.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string path = folder + "/" + std::string(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      ::unlink(path.c_str());
  }
  ::closedir(d);
}

FileRead PosixFileStore::Read(const std::string& path, size_t limit) {
  FileRead r;
  char real[PATH_MAX];
  const std::string folder = FolderOf(::realpath(path.c_str(), real) ? std::string(real) : path);
  if (tidied_.insert(folder).second) RemoveStaleTemporaries(folder);

  // O_NONBLOCK keeps a FIFO from hanging the open; only a regular file counts.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    r.error = errno;
    return r;
  }
  // A file read while another program rewrites it is read again until it holds still:
  // the same version before and after the read, and, where it changed a moment ago, still
  // the same a little later (a writer may pause half-way, which no stamp shows).
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    struct stat before {}, after {};
    if (::fstat(fd, &before) != 0) r.error = errno;
    else if (!S_ISREG(before.st_mode)) r.error = NotRegular(before);
    else if (static_cast<uint64_t>(before.st_size) > limit) r.error = kErrTooLarge;
    else if (::lseek(fd, 0, SEEK_SET) != 0) r.error = errno;
    else r.error = ReadOpen(fd, limit, r.bytes);
    if (r.error == 0 && ::fstat(fd, &after) != 0) r.error = errno;
    if (r.error != 0) break;
    r.stamp = StampOf(after);
    const bool still = StampOf(before) == r.stamp &&
                       static_cast<int64_t>(r.bytes.size()) == r.stamp.size;
    if (std::chrono::steady_clock::now() - start > kSettleLimit) break;
    if (!still) continue;
    if (!ChangedJustNow(after)) break;
    std::this_thread::sleep_for(kSettle);
    if (::fstat(fd, &after) == 0 && StampOf(after) == r.stamp) break;
  }
  ::close(fd);
  if (r.error) r.bytes.clear();
  return r;
}

bool PosixFileStore::OpensAsFile(const std::string& path) {
  // A folder opens on Linux but is no file, and O_NONBLOCK keeps a FIFO from hanging.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return ok;
}

int PosixFileStore::Write(const std::string& path, std::string_view bytes,
                          const std::optional<FileStamp>& was) {
  if (path.empty()) return ENOENT;
  const Target t = Resolve(path);
  if (t.error) return t.error;
  const int dir = ::open(t.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return errno;
  struct stat folder {};
  if (::fstat(dir, &folder) != 0) return Fail(dir, errno);
  const uid_t me = ::geteuid();
  // Another user could swap what lies in a folder of theirs between the checks and the
  // write, so the superuser writes into none.
  if (me == 0 && folder.st_uid != 0) return Fail(dir, kErrForeignFolder);
  if (tidied_.insert(t.folder).second) RemoveStaleTemporaries(t.folder);

  struct stat st {};
  const bool exists = ::fstatat(dir, t.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return Fail(dir, errno);
  // The name became a link since it was resolved: someone is racing us.
  if (exists && S_ISLNK(st.st_mode)) return Fail(dir, kErrForeignLink);
  if (exists && !S_ISREG(st.st_mode)) return Fail(dir, NotRegular(st));
  if (t.linked && (exists ? st.st_uid : folder.st_uid) != me) return Fail(dir, kErrForeignLink);
  if (exists != was.has_value() || (exists && StampOf(st) != *was)) return Fail(dir, kErrChanged);
  if (exists) {
    if ((st.st_mode & 0222) == 0) return Fail(dir, EACCES);
    if (::faccessat(dir, t.name.c_str(), W_OK, 0) != 0) return Fail(dir, errno);
  }

  int result;
  // Where no new file can go beside it, or the file is another user's (a new file would
  // change its owner), the file is written over.
  if (exists && (::faccessat(dir, ".", W_OK | X_OK, 0) != 0 || st.st_uid != me))
    result = WriteInPlace(dir, t.name, bytes, *was);
  else
    result = Replace(dir, t.name, bytes, exists ? &st : nullptr, was);
  ::close(dir);
  return result;
}

}  // namespace tessal
