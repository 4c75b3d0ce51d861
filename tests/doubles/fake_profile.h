#pragma once
// FakeProfile: a Profile in memory that logs reads and keeps every write.

#include <cerrno>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/cp932.h"
#include "doubles/log.h"
#include "platform/profile.h"

namespace tessal::test {

// Values by (section, key), all code page 932 bytes; reads obey the buffer size.
class FakeProfile : public Profile {
 public:
  explicit FakeProfile(Log& log) : log_(log) {}
  std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                       std::string_view fallback, size_t size,
                                       std::string_view path) override {
    log_.push_back("read " + Cp932ToUtf8(key));
    paths.emplace_back(path);
    const auto& from = path == defaultsPath ? defaultValues : values;
    auto it = from.find({std::string(section), std::string(key)});
    std::string v = it == from.end() ? std::string(fallback) : it->second;
    if (v.size() > size - 1) v.resize(size - 1);
    return v;
  }
  bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                  std::string_view value, std::string_view path) override {
    log_.push_back("write " + Cp932ToUtf8(key));
    if (failWith) {
      errno = failWith;
      return false;
    }
    writes.push_back({std::string(section), std::string(key), std::string(value), std::string(path)});
    return true;
  }
  // Sets a value given in UTF-8 under the UTF-8 key, stored as code page 932.
  void Set(const std::string& key, const std::string& value) {
    values[{Utf8ToCp932("Section"), Utf8ToCp932(key)}] = Utf8ToCp932(value);
  }

  std::map<std::pair<std::string, std::string>, std::string> values;
  // What reads of defaultsPath find.
  std::string defaultsPath;
  std::map<std::pair<std::string, std::string>, std::string> defaultValues;
  int failWith = 0;  // every write fails with this errno
  struct Write {
    std::string section, key, value, path;
  };
  std::vector<Write> writes;
  std::vector<std::string> paths;

 private:
  Log& log_;
};

}  // namespace tessal::test
