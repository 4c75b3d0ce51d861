/*
 * Moves single INI values between code page 932 callers and a settings file that may be in another
 * text form. A read decodes the whole file, looks the key up in the file's own encoding and
 * returns code page 932 bytes or the marked form. A write applies its entries to the decoded text
 * in memory, encodes that in the same form and stores it with the stamp of the read, starting over
 * when the store reports a change in between. No file text is kept between calls.
 */
#include "core/settings/ini_profile.h"

#include <cerrno>
#include <optional>

#include "core/text/cp932.h"
#include "core/text/exact_ansi.h"
#include "core/settings/ini_encoding.h"

namespace tessal {

namespace {

// How often a file that keeps changing under the write is read again before giving up.
constexpr int kRereads = 8;

bool Fail(int why) {
  errno = why;
  return false;
}

// The value as a UTF-8 file holds it: the text itself where it survives the reader,
// else the marked form unchanged.
std::string Utf8Value(std::string_view ansi) {
  if (!IsMarked(ansi)) return Cp932ToUtf8(ansi);
  std::string text = FromExactAnsi(ansi);
  // Text that itself begins like a marked form has to stay wrapped, or the next read would pass it
  // on as marked and it would be decoded once too often.
  return IsValidUtf8(text) && !IsMarked(text) && SurvivesProfile(text) ? text : std::string(ansi);
}

}  // namespace

std::string IniProfile::GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                                 std::string_view fallback, size_t size,
                                                 std::string_view path) {
  if (size == 0) return {};
  std::optional<std::string> value;
  const FileRead read = files_.Read(std::string(path), kLargestFile);
  if (read.error == 0) {
    if (const auto file = ini::DecodeFile(read.bytes)) {
      if (file->form == ini::FileForm::kCp932) {
        value = ini::FindValue(file->text, section, key);
      } else {
        value = ini::FindValue(file->text, Cp932ToUtf8(section), Cp932ToUtf8(key),
                               ini::Encoding::kUtf8);
        if (value && !IsMarked(*value)) value = ToExactAnsi(*value);
      }
    }
  }
  std::string result = value ? std::move(*value) : std::string(fallback);
  // The size counts a C buffer's closing NUL, so 256 lets 255 bytes through; the fallback is cut
  // the same way.
  if (result.size() > size - 1) result.resize(size - 1);
  return result;
}

bool IniProfile::WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                            std::string_view value, std::string_view path) {
  return WritePrivateProfileStringsA(section, {{std::string(key), std::string(value)}}, path);
}

bool IniProfile::WritePrivateProfileStringsA(std::string_view section,
                                             const std::vector<Entry>& entries,
                                             std::string_view path) {
  if (path.empty()) return Fail(ENOENT);
  const std::string file(path);
  for (int attempt = 0; attempt < kRereads; ++attempt) {
    const FileRead read = files_.Read(file, kLargestFile);
    // A missing file is no failure here: the entries then go into a new one.
    if (read.error != 0 && read.error != ENOENT && read.error != ENOTDIR) return Fail(read.error);
    const bool existed = read.error == 0;

    const auto decoded = ini::DecodeFile(read.bytes);
    if (!decoded) return Fail(kErrNotText);
    const bool cp932 = decoded->form == ini::FileForm::kCp932;
    std::optional<std::string> text = decoded->text;
    for (const Entry& e : entries) {
      if (cp932)
        text = ini::SetValue(*text, section, e.key, e.value);
      else
        text = ini::SetValue(*text, Cp932ToUtf8(section), Cp932ToUtf8(e.key), Utf8Value(e.value),
                             ini::Encoding::kUtf8);
      // One entry that cannot be stored ends the call before the write, so the entries ahead of it
      // are not stored either.
      if (!text) return Fail(EINVAL);
    }
    const auto bytes = ini::EncodeFile(decoded->form, *text);
    if (!bytes) return Fail(kErrNotText);

    const int written = files_.Write(file, *bytes, existed ? std::optional(read.stamp) : std::nullopt);
    if (written == 0) return true;
    if (written != kErrChanged) return Fail(written);
  }
  return Fail(kErrChanged);
}

}  // namespace tessal
