#include "core/ini_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/cp932.h"
#include "core/exact_ansi.h"

namespace tessal {

namespace ini {

namespace {

// In UTF-8 no byte of a longer sequence is ASCII, so no byte needs stepping over.
bool IsLeadByte(unsigned char c, Encoding e) {
  return e == Encoding::kCp932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Position of the single-byte character `ch`, stepping over double-byte characters
// whose second byte may equal it (']' and '\' are such bytes).
size_t FindChar(std::string_view s, char ch, Encoding e) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ch) return i;
    if (IsLeadByte(static_cast<unsigned char>(s[i]), e) && i + 1 < s.size()) ++i;
  }
  return std::string_view::npos;
}

std::string_view UpToNul(std::string_view s) {
  const size_t n = s.find('\0');
  return n == std::string_view::npos ? s : s.substr(0, n);
}

struct Line {
  size_t begin;  // first byte
  size_t end;    // one past the last byte before the line end
  size_t next;   // first byte of the next line
};

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  size_t pos = 0;
  if (content.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < content.size()) {
    const size_t nl = content.find('\n', pos);
    const size_t stop = nl == std::string_view::npos ? content.size() : nl;
    size_t end = stop;
    if (end > pos && content[end - 1] == '\r') --end;
    lines.push_back({pos, end, nl == std::string_view::npos ? content.size() : nl + 1});
    pos = lines.back().next;
  }
  return lines;
}

// The section name of a header line ("[name]", blanks allowed around both), or
// nullopt when the line is no header.
std::optional<std::string_view> HeaderName(std::string_view line, Encoding e) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  const size_t close = FindChar(line, ']', e);
  return Trim(close == std::string_view::npos ? line : line.substr(0, close));
}

struct Entry {
  std::string_view key;
  std::string_view value;
};

std::optional<Entry> EntryOf(std::string_view line, Encoding e) {
  const size_t eq = FindChar(line, '=', e);
  if (eq == std::string_view::npos) return std::nullopt;
  return Entry{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// The line end that closes an unterminated last line: a final CR only needs its LF,
// else the CR would join the line's text.
std::string LineEndAfter(std::string_view content, const std::string& eol) {
  return !content.empty() && content.back() == '\r' ? "\n" : eol;
}

bool Storable(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b, Encoding e) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (IsLeadByte(ca, e) && i + 1 < a.size()) {
      if (ca != cb || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (fold(ca) != fold(cb)) return false;
  }
  return true;
}

bool LooksUtf8(std::string_view content) {
  bool wide = false;
  for (const char c : content) wide = wide || static_cast<unsigned char>(c) >= 0x80;
  return wide && IsValidUtf8(content);
}

std::optional<std::string> FindValue(std::string_view content, std::string_view section,
                                     std::string_view key, Encoding e) {
  section = Trim(section);
  key = Trim(key);
  bool inSection = false;
  bool seenSection = false;
  for (const Line& l : SplitLines(content)) {
    const std::string_view line = content.substr(l.begin, l.end - l.begin);
    if (auto name = HeaderName(line, e)) {
      // Only the first section of that name is looked in.
      if (inSection) return std::nullopt;
      inSection = !seenSection && NamesEqual(*name, section, e);
      seenSection = seenSection || inSection;
      continue;
    }
    if (!inSection) continue;
    if (auto entry = EntryOf(line, e); entry && NamesEqual(entry->key, key, e))
      return std::string(Unquote(entry->value));
  }
  return std::nullopt;
}

std::optional<std::string> SetValue(std::string_view content, std::string_view section,
                                    std::string_view key, std::string_view value, Encoding e) {
  section = Trim(UpToNul(section));
  key = Trim(UpToNul(key));
  value = UpToNul(value);
  if (!Storable(section) || !Storable(key) || !Storable(value)) return std::nullopt;
  if (key.empty() || key.front() == '[' || FindChar(key, '=', e) != std::string_view::npos)
    return std::nullopt;
  if (FindChar(section, ']', e) != std::string_view::npos) return std::nullopt;

  const std::string eol = content.find("\r\n") != std::string_view::npos ? "\r\n"
                          : content.find('\n') != std::string_view::npos ? "\n"
                                                                         : "\r\n";
  std::string entry(key);
  entry += '=';
  entry += value;

  const std::vector<Line> lines = SplitLines(content);
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    auto name = HeaderName(content.substr(lines[i].begin, lines[i].end - lines[i].begin), e);
    if (name && NamesEqual(*name, section, e)) break;
  }

  std::string out;
  if (i == lines.size()) {
    out = content;
    if (!out.empty() && out.back() != '\n') out += LineEndAfter(out, eol);
    out += '[';
    out += section;
    out += ']';
    out += eol + entry + eol;
    return out;
  }

  const Line* lastEntry = &lines[i];  // the last non-blank line of the section
  for (size_t j = i + 1; j < lines.size(); ++j) {
    const std::string_view line = content.substr(lines[j].begin, lines[j].end - lines[j].begin);
    if (HeaderName(line, e)) break;
    if (auto found = EntryOf(line, e); found && NamesEqual(found->key, key, e)) {
      out.reserve(content.size() + entry.size());
      out.append(content.substr(0, lines[j].begin));
      out += entry;
      out.append(content.substr(lines[j].end));
      return out;
    }
    if (!Trim(line).empty()) lastEntry = &lines[j];
  }

  out.append(content.substr(0, lastEntry->next));
  // The section's last line ended the file without a line feed.
  if (lastEntry->next == content.size() && content.back() != '\n')
    out += LineEndAfter(content, eol);
  out += entry + eol;
  out.append(content.substr(lastEntry->next));
  return out;
}

}  // namespace ini

namespace {

constexpr std::string_view kTempPrefix = ".Tessal.ini.";

enum class ReadResult { kOk, kMissing, kUnreadable };

// The whole file. Only a regular file counts (a folder or a device is no settings
// file); O_NONBLOCK keeps a FIFO from hanging the open. On kUnreadable errno says why.
ReadResult ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kUnreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int why = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
    ::close(fd);
    errno = why;
    return ReadResult::kUnreadable;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int why = errno;
      ::close(fd);
      errno = why;
      return ReadResult::kUnreadable;
    }
  }
  ::close(fd);
  return ReadResult::kOk;
}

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

// The file a write replaces: a symbolic link is followed, so the link stays a link.
std::string WriteTarget(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), resolved))
    return resolved;
  return path;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Ends with errno kept, so the caller can say why.
bool Fail(int fd, int why) {
  if (fd >= 0) ::close(fd);
  errno = why;
  return false;
}

// Over the old bytes, for a file whose folder takes no new file: the room is taken
// first, so a full disk fails before any byte changes; then the new bytes, the cut
// and the flush to the disk.
bool WriteInPlace(const std::string& target, std::string_view data) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Fail(fd, errno);
  if (!S_ISREG(st.st_mode)) return Fail(fd, ENOTSUP);
  const auto size = static_cast<off_t>(data.size());
  if (size > st.st_size) {
    const int r = ::posix_fallocate(fd, 0, size);
    if (r != 0 && r != EOPNOTSUPP && r != EINVAL) return Fail(fd, r);
  }
  if (!WriteAll(fd, data) || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0)
    return Fail(fd, errno);
  return ::close(fd) == 0;
}

// A new file beside the target, flushed, then renamed over it: the target is either
// the old or the new file.
bool Replace(const std::string& target, std::string_view data, bool existed, mode_t mode) {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const std::string folder = FolderOf(target);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = folder + "/" + std::string(kTempPrefix) + std::to_string(::getpid()) + "." +
           std::to_string(counter++) + "." + std::to_string(rd() & 0xFFFFFF);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data);
  if (ok && existed) ok = ::fchmod(fd, mode) == 0;
  ok = ok && ::fsync(fd) == 0;
  int why = errno;
  if (::close(fd) != 0 && ok) ok = false, why = errno;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false, why = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    errno = why;
  }
  return ok;
}

// The value as a UTF-8 file holds it: the text itself where it survives the reader,
// else the marked form unchanged.
std::string Utf8Value(std::string_view ansi) {
  if (!IsMarked(ansi)) return Cp932ToUtf8(ansi);
  std::string text = FromExactAnsi(ansi);
  return IsValidUtf8(text) && !IsMarked(text) && SurvivesProfile(text) ? text : std::string(ansi);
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
    // Only a save whose process has gone, and only our own files.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string path = folder + "/" + std::string(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      ::unlink(path.c_str());
  }
  ::closedir(d);
}

std::string IniProfile::GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                                 std::string_view fallback, size_t size,
                                                 std::string_view path) {
  if (size == 0) return {};
  std::string content;
  std::optional<std::string> value;
  if (ReadWholeFile(std::string(path), content) == ReadResult::kOk) {
    if (ini::LooksUtf8(content)) {
      value = ini::FindValue(content, Cp932ToUtf8(section), Cp932ToUtf8(key), ini::Encoding::kUtf8);
      if (value && !IsMarked(*value)) value = ToExactAnsi(*value);
    } else {
      value = ini::FindValue(content, section, key);
    }
  }
  std::string result = value ? std::move(*value) : std::string(fallback);
  if (result.size() > size - 1) result.resize(size - 1);
  return result;
}

bool IniProfile::WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                            std::string_view value, std::string_view path) {
  if (path.empty()) return Fail(-1, ENOENT);
  const std::string target = WriteTarget(std::string(path));
  std::string content;
  const ReadResult read = ReadWholeFile(target, content);
  if (read == ReadResult::kUnreadable) return false;
  const bool existed = read == ReadResult::kOk;
  if (existed && !CanWrite(target)) return false;

  std::optional<std::string> updated;
  if (existed && ini::LooksUtf8(content))
    updated = ini::SetValue(content, Cp932ToUtf8(section), Cp932ToUtf8(key), Utf8Value(value),
                            ini::Encoding::kUtf8);
  else
    updated = ini::SetValue(content, section, key, value);
  if (!updated) return Fail(-1, EINVAL);
  if (existed && *updated == content) return true;

  const std::string folder = FolderOf(target);
  RemoveStaleTemporaries(folder);
  struct stat st {};
  if (existed && ::stat(target.c_str(), &st) != 0) return false;
  // Where no new file can go beside it, or the file is another user's (a new file would
  // change its owner), the file is written over.
  if (existed && (::access(folder.c_str(), W_OK | X_OK) != 0 || st.st_uid != ::geteuid()))
    return WriteInPlace(target, *updated);
  return Replace(target, *updated, existed, existed ? (st.st_mode & 07777) : 0666);
}

}  // namespace tessal
