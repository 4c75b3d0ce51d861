#include "core/settings/ini_text.h"

#include <vector>

#include "core/text/exact_ansi.h"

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

}  // namespace tessal
