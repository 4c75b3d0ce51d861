/*
 * Reads and changes single values of an INI file while leaving its other lines as they are. The
 * functions in ini work on byte strings: the content is cut into offset ranges, each line is taken
 * as a header or an entry, and lookup and change walk those lines with the same name matching.
 * IniProfile loads the whole file on each call and keeps no cache; a write puts the edited text in
 * a temporary file and renames it over the target.
 */
#include "core/ini_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

namespace tessal {

namespace ini {

namespace {

// The lead bytes of double-byte characters in code page 932; the gap from 0xA0 to 0xDF holds no
// lead bytes, so those bytes stand alone.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Position of the single-byte character `ch`, stepping over double-byte characters
// whose second byte may equal it (']' and '\' are such bytes).
size_t FindChar(std::string_view s, char ch) {
  // In the bytes 83 5D 5D a search for ']' gives 2, not 1, because the first 5D belongs to the
  // character begun by 83. A lead byte at the very end has no partner and counts as a single byte.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ch) return i;
    if (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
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
  // Offsets still count from the start of the content, so SetValue copies the mark through, while
  // the first line can be recognised as a header.
  if (content.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < content.size()) {
    const size_t nl = content.find('\n', pos);
    const size_t stop = nl == std::string_view::npos ? content.size() : nl;
    size_t end = stop;
    // For "a=1\r\nb=2" the lines are {0, 3, 5} and {5, 8, 8}. SetValue relies on end stopping
    // before the CR: copying from there keeps the line's own ending.
    if (end > pos && content[end - 1] == '\r') --end;
    lines.push_back({pos, end, nl == std::string_view::npos ? content.size() : nl + 1});
    pos = lines.back().next;
  }
  return lines;
}

// The section name of a header line ("[name]", blanks allowed around both), or
// nullopt when the line is no header.
std::optional<std::string_view> HeaderName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  const size_t close = FindChar(line, ']');
  // A header without ']' still counts, its name running to the end of the line; text after the
  // first ']' is ignored.
  return Trim(close == std::string_view::npos ? line : line.substr(0, close));
}

struct Entry {
  std::string_view key;
  std::string_view value;
};

std::optional<Entry> EntryOf(std::string_view line) {
  // The first '=' splits the line, so "a=b=c" has the key "a" and the value "b=c".
  const size_t eq = FindChar(line, '=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Entry{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

std::string_view Unquote(std::string_view v) {
  // The length test keeps a lone quote from pairing with itself. Blanks were trimmed before this,
  // so those inside the quotes survive.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// The line end that closes an unterminated last line: a final CR only needs its LF,
// else the CR would join the line's text.
std::string LineEndAfter(std::string_view content, const std::string& eol) {
  return !content.empty() && content.back() == '\r' ? "\n" : eol;
}

// A line break inside a name or value would spill into a further line that reads back as another
// entry or header.
bool Storable(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    // The bytes 83 41 and 83 61 are different characters, though 41 and 61 alone match as 'A' and
    // 'a'. Reading b[i + 1] stays in range because the sizes are equal.
    if (IsLeadByte(ca) && i + 1 < a.size()) {
      if (ca != cb || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (fold(ca) != fold(cb)) return false;
  }
  return true;
}

std::optional<std::string> FindValue(std::string_view content, std::string_view section,
                                     std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  bool inSection = false;
  bool seenSection = false;
  for (const Line& l : SplitLines(content)) {
    const std::string_view line = content.substr(l.begin, l.end - l.begin);
    if (auto name = HeaderName(line)) {
      // Only the first section of that name is looked in.
      if (inSection) return std::nullopt;
      inSection = !seenSection && NamesEqual(*name, section);
      seenSection = seenSection || inSection;
      continue;
    }
    if (!inSection) continue;
    if (auto e = EntryOf(line); e && NamesEqual(e->key, key)) return std::string(Unquote(e->value));
  }
  return std::nullopt;
}

std::optional<std::string> SetValue(std::string_view content, std::string_view section,
                                    std::string_view key, std::string_view value) {
  section = Trim(UpToNul(section));
  key = Trim(UpToNul(key));
  value = UpToNul(value);
  if (!Storable(section) || !Storable(key) || !Storable(value)) return std::nullopt;
  // Such a key could not be read back: its line would be taken for a header, or be split at the
  // earlier '='.
  if (key.empty() || key.front() == '[' || FindChar(key, '=') != std::string_view::npos)
    return std::nullopt;
  if (FindChar(section, ']') != std::string_view::npos) return std::nullopt;

  // One CRLF anywhere selects CRLF for added lines, otherwise a bare LF selects LF; content with
  // no line feed at all gets CRLF.
  const std::string eol = content.find("\r\n") != std::string_view::npos ? "\r\n"
                          : content.find('\n') != std::string_view::npos ? "\n"
                                                                         : "\r\n";
  std::string entry(key);
  entry += '=';
  entry += value;

  const std::vector<Line> lines = SplitLines(content);
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    auto name = HeaderName(content.substr(lines[i].begin, lines[i].end - lines[i].begin));
    if (name && NamesEqual(*name, section)) break;
  }

  std::string out;
  if (i == lines.size()) {
    // Empty content becomes "[section]", CRLF, "key=value", CRLF. An unfinished last line is
    // closed first, or the new header would be glued to it.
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
    // The next header ends the search even if it repeats the name, just as in FindValue.
    if (HeaderName(line)) break;
    if (auto e = EntryOf(line); e && NamesEqual(e->key, key)) {
      out.reserve(content.size() + entry.size());
      out.append(content.substr(0, lines[j].begin));
      out += entry;
      out.append(content.substr(lines[j].end));
      return out;
    }
    // Blank lines are passed over so that a new key lands before the gap to the next section:
    // adding y=2 to "[a]\nx=1\n\n[b]\n" gives "[a]\nx=1\ny=2\n\n[b]\n". In a section without
    // entries the key follows the header.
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

// A write treats a missing file as empty content but stops at an unreadable one, which would
// otherwise be replaced by a file holding just the new key.
enum class ReadResult { kOk, kMissing, kUnreadable };

// The whole file. Only a regular file counts (a folder or a device is no settings
// file); O_NONBLOCK keeps a FIFO from hanging the open.
ReadResult ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kUnreadable;
  struct stat st {};
  // The check uses the open descriptor, not the path, so it describes the very file that is read
  // below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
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
      ::close(fd);
      return ReadResult::kUnreadable;
    }
  }
  ::close(fd);
  return ReadResult::kOk;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // write may take fewer bytes than asked; the loop goes on with the rest.
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The file a write replaces: a symbolic link is followed, so the link stays a link.
std::string WriteTarget(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat st {};
  // rename replaces the name it is given, so renaming over the link itself would put a regular
  // file in its place.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), resolved))
    return resolved;
  return path;
}

std::string FolderOf(const std::string& path) {
  // The temporary file goes in this folder because rename cannot cross file systems. "a/b.ini"
  // gives "a", "/b.ini" gives "/" and "b.ini" gives ".".
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string IniProfile::GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                                 std::string_view fallback, size_t size,
                                                 std::string_view path) {
  if (size == 0) return {};
  std::string content;
  std::optional<std::string> value;
  if (ReadWholeFile(std::string(path), content) == ReadResult::kOk)
    value = ini::FindValue(content, section, key);
  std::string result = value ? std::move(*value) : std::string(fallback);
  // The size includes room for a terminating NUL, as in the Windows call: size 4 cuts "hello" to
  // "hel". The fallback is cut too.
  if (result.size() > size - 1) result.resize(size - 1);
  return result;
}

bool IniProfile::WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                            std::string_view value, std::string_view path) {
  if (path.empty()) return false;
  const std::string target = WriteTarget(std::string(path));
  std::string content;
  const ReadResult read = ReadWholeFile(target, content);
  if (read == ReadResult::kUnreadable) return false;
  const std::optional<std::string> updated = ini::SetValue(content, section, key, value);
  if (!updated) return false;

  mode_t mode = 0666;  // a new file: the umask applies at the open
  struct stat st {};
  const bool existed = read == ReadResult::kOk && ::stat(target.c_str(), &st) == 0;
  if (existed) mode = st.st_mode & 07777;

  // Shared by all calls in the process, so threads saving at once build different names.
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const std::string folder = FolderOf(target);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = folder + "/.Tessal.ini." + std::to_string(::getpid()) + "." +
           std::to_string(counter++) + "." + std::to_string(rd() & 0xFFFFFF);
    // O_EXCL refuses a name already taken; only that failure leads to another attempt.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, *updated);
  // The umask also cut the mode at the open: with umask 022 a 0664 file would come back as 0644
  // without this.
  if (ok && existed) ok = ::fchmod(fd, mode) == 0;
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete content. fsync and close stand left of && so that they run even after a failure and
  // the descriptor is released.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // The switch is atomic: a reader opening the target gets either the old content or the new, not
  // a mixture.
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace tessal
