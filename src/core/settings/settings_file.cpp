/*
 * Fills the shared settings record from the INI file and writes values back, turning the program's
 * UTF-8 into the profile layer's code page 932 bytes and back again. Reads go through ReadLayered,
 * which tries the given file and then the defaults file. Writes first make the settings folder,
 * then call the profile, and return 0 or a nonzero errno. The music file helpers are static and
 * work on the record and file store passed to them, so they touch no TessalB object.
 */
#include "core/settings/settings_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#include "core/text/cp932.h"
#include "core/text/exact_ansi.h"
#include "core/text/numbers.h"

namespace tessal {

namespace {

// The profile buffers of the A functions: 256 bytes to read into, 128 characters of
// section or key name to write.
constexpr size_t kReadBuffer = 256;
constexpr size_t kNameLimit = 128;
// A path's buffer: the longest marked form of a path, every byte written %XX.
constexpr size_t kPathBuffer = kExactMarker.size() + 3 * PATH_MAX + 1;
// No stored value holds a line break, so this fallback tells a missing key from an
// empty one.
constexpr const char* kMissing = "\n";

// The first `limit` characters (code points) of a UTF-8 text.
std::string_view FirstCharacters(std::string_view s, size_t limit) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // A character is counted at its first byte and the cut falls just before the one too many, so
    // no UTF-8 sequence is split: with limit 2, "aéb" gives "aé", three bytes.
    if (count++ == limit) return s.substr(0, i);
  }
  return s;
}

}  // namespace

void TessalB::SetSaverStopped(bool stopped) {
  p_.system.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, stopped ? 0 : -1, nullptr, 0);
}

void TessalB::LoadSettings() {
  SettingsRecord& s = settings_;
  s.PhaseStep = 5;
  s.SwellHold = 1;

  struct NumberKey {
    const char* key;
    int16_t* value;
    int16_t fallback;
  };
  const NumberKey numbers[] = {{kKeyMaxSwell, &s.MaxSwell, 30},
                               {kKeyBgmKind, &s.BgmKind, 0},
                               {kKeyBgmRepeat, &s.BgmRepeat, 0}};
  for (const NumberKey& k : numbers) {
    const std::string text = GetIniString(kSection, k.key, SettingsPath());
    // An absent key and an empty value both take the fallback. Text that yields no number does
    // not: in a fresh record MaxSwell then stays 0 instead of becoming 30.
    if (text.empty()) {
      *k.value = k.fallback;
    } else if (const auto n = ReadNumberText(text)) {
      *k.value = *n;
    }
    // Not a number, or beyond 16 bits: the value stays as it was.
  }

  s.BgmFile = GetIniPath(kSection, kKeyBgmFile, SettingsPath());
  // This has to follow the number loop, since it may turn the BgmKind just read from 2 (File) into
  // 0; other kinds are left alone.
  if (s.BgmFile.empty()) ForgetMusicFile(s);
}

void TessalB::ForgetMusicFile(SettingsRecord& s) {
  s.BgmFile.clear();
  if (s.Music() == MusicKind::File) s.SetMusic(MusicKind::None);
}

bool TessalB::CheckMusicFileWith(FileStore& files, SettingsRecord& s, char separator) {
  if (!s.BgmFile.empty() && FileExistsWith(files, s.BgmFile, separator)) return true;
  ForgetMusicFile(s);
  return false;
}

bool TessalB::FileExistsWith(FileStore& files, std::string_view path, char separator) {
  std::string p(path);
  // One trailing separator is dropped, and a backslash counts as one whatever the platform's
  // separator is. A path of a lone separator becomes empty and is answered false without asking
  // the file store.
  if (!p.empty() && (p.back() == '\\' || p.back() == separator)) p.pop_back();
  return !p.empty() && files.OpensAsFile(p);
}

std::string TessalB::ReadLayered(std::string_view section, std::string_view key, size_t size,
                                 std::string_view path) {
  const std::string sec = Utf8ToCp932(section), k = Utf8ToCp932(key);
  const std::string defaults = p_.process.DefaultsFile();
  std::string buffer;
  if (defaults.empty()) {
    buffer = p_.profile.GetPrivateProfileStringA(sec, k, "", size, path);
  } else {
    // An empty value in the settings file therefore hides the one in the defaults file; only an
    // absent key falls through. The size must be at least 2 here, or the one-byte fallback would
    // be cut to nothing and a missing key would pass for an empty value.
    buffer = p_.profile.GetPrivateProfileStringA(sec, k, kMissing, size, path);
    if (buffer == kMissing) buffer = p_.profile.GetPrivateProfileStringA(sec, k, "", size, defaults);
  }
  if (buffer.size() > size - 1) buffer.resize(size - 1);
  if (const size_t nul = buffer.find('\0'); nul != std::string::npos) buffer.resize(nul);
  return FromExactAnsi(buffer);
}

std::string TessalB::GetIniString(std::string_view section, std::string_view key,
                                  std::string_view path) {
  return ReadLayered(section, key, kReadBuffer, path);
}

std::string TessalB::GetIniPath(std::string_view section, std::string_view key,
                                std::string_view path) {
  // With the 256-byte text buffer a long path would lose its end and name a different file.
  return ReadLayered(section, key, kPathBuffer, path);
}

int TessalB::Write(std::string_view section, std::string_view key, std::string ansiValue,
                   std::string_view path) {
  if (const int e = p_.process.MakeSettingsFolder()) return e;
  // Cleared so that an errno left by an earlier call is not reported as this failure. If the
  // profile fails without setting one, EIO stands in, because 0 would tell the caller the value
  // was written.
  errno = 0;
  if (p_.profile.WritePrivateProfileStringA(Utf8ToCp932(FirstCharacters(section, kNameLimit)),
                                            Utf8ToCp932(FirstCharacters(key, kNameLimit)),
                                            ansiValue, path))
    return 0;
  return errno ? errno : EIO;
}

int TessalB::PutIniString(std::string_view section, std::string_view key, std::string_view value,
                          std::string_view path) {
  return Write(section, key, ToExactAnsi(value), path);
}

int TessalB::PutIniPath(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view path) {
  return Write(section, key, ToExactAnsi(value, ExactUse::kPath), path);
}

int TessalB::PutIniEntries(std::string_view section, const std::vector<IniEntry>& entries,
                           std::string_view path) {
  if (const int e = p_.process.MakeSettingsFolder()) return e;
  std::vector<Profile::Entry> ansi;
  // Every entry is converted before the single profile call, with names cut to the same 128
  // characters as in Write.
  for (const IniEntry& e : entries)
    ansi.push_back({Utf8ToCp932(FirstCharacters(e.key, kNameLimit)),
                    ToExactAnsi(e.value, e.isPath ? ExactUse::kPath : ExactUse::kText)});
  errno = 0;
  if (p_.profile.WritePrivateProfileStringsA(Utf8ToCp932(FirstCharacters(section, kNameLimit)),
                                             ansi, path))
    return 0;
  return errno ? errno : EIO;
}

std::string TessalB::SettingsPath() const {
  return p_.process.ExecutableFolder() + p_.process.PathSeparator() + "Tessal.ini";
}

}  // namespace tessal
