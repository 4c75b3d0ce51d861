#pragma once
// IniProfile: the profile functions on a settings file, through a FileStore. The file
// keeps its text form (code page 932, UTF-8, UTF-16); new files are code page 932.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_store.h"
#include "platform/profile.h"

namespace tessal {

class IniProfile : public Profile {
 public:
  // A settings file is a few hundred bytes; one beyond this is no settings file and is
  // read as missing (the defaults), and a write to it is refused, so a huge or sparse
  // file cannot freeze the dialog or exhaust memory.
  static constexpr size_t kLargestFile = size_t{4} << 20;

  explicit IniProfile(FileStore& files) : files_(files) {}

  // A UTF-8 or UTF-16 file's values that code page 932 cannot hold come back in the
  // marked form of core/text/exact_ansi.h.
  std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                       std::string_view fallback, size_t size,
                                       std::string_view path) override;
  // False with errno set (an errno value or a FileStoreError) when nothing was written.
  bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                  std::string_view value, std::string_view path) override;
  // All entries applied to the one text and written once. A file that another program
  // changes between the read and the write is read again and the entries applied anew.
  bool WritePrivateProfileStringsA(std::string_view section, const std::vector<Entry>& entries,
                                   std::string_view path) override;

 private:
  FileStore& files_;
};

}  // namespace tessal
