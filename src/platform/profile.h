#pragma once
// Profile: GetPrivateProfileStringA and WritePrivateProfileStringA.
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessal {

// GetPrivateProfileStringA / WritePrivateProfileStringA. Every text is code page 932
// bytes; the path is a file system path.
class Profile {
 public:
  virtual ~Profile() = default;
  // The value of key in section, or `fallback` when the file, section or key is
  // missing; at most size - 1 bytes of it (the A function's buffer holds a NUL too).
  virtual std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                               std::string_view fallback, size_t size,
                                               std::string_view path) = 0;
  // Creates the file, section and key as needed and replaces an existing value in
  // place. False, with errno saying why, when it could not be written (Windows keeps
  // the reason for GetLastError in the same way).
  virtual bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                          std::string_view value, std::string_view path) = 0;

  struct Entry {
    std::string key;
    std::string value;
  };
  // Several keys of one section at once. A profile on a real file writes them in one
  // write, all or none; this one writes each in turn and keeps the first failure's errno.
  virtual bool WritePrivateProfileStringsA(std::string_view section,
                                           const std::vector<Entry>& entries,
                                           std::string_view path) {
    int first = 0;
    for (const Entry& e : entries)
      if (!WritePrivateProfileStringA(section, e.key, e.value, path) && !first) first = errno ? errno : EIO;
    errno = first;
    return first == 0;
  }
};

}  // namespace tessal
