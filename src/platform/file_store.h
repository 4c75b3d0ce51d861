#pragma once
// FileStore: the settings file on disk, read whole and written whole (the profile
// functions keep the INI text; this is what they need of the file system), and the
// music file's one question.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessal {

// Refusals the system's error numbers have no word for; above every errno value.
enum FileStoreError : int {
  kErrForeignLink = 0x7401,  // a symbolic link, or the file it leads to, is another user's
  kErrForeignFolder,         // the superuser does not write into another user's folder
  kErrTooLarge,              // larger than a settings file can be
  kErrChanged,               // another program changed the file since it was read
  kErrNotText,               // bytes that no text encoding we know reads
};

// What a failed read or write says to the user for the codes above; nullptr for a system
// error number (strerror gives those).
inline const char* FileStoreErrorText(int error) {
  switch (error) {
    case kErrForeignLink:
      return "the settings file is a symbolic link that another user controls";
    case kErrForeignFolder:
      return "the settings folder belongs to another user";
    case kErrTooLarge:
      return "the settings file is too large to be a settings file";
    case kErrChanged:
      return "another program keeps changing the settings file";
    case kErrNotText:
      return "the settings file is not text";
    default:
      return nullptr;
  }
}

// One version of a file: a rewrite, a replace or a cut changes at least one of these.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

struct FileRead {
  int error = 0;  // 0; ENOENT (or ENOTDIR) when there is no file; else why it cannot be read
  std::string bytes;
  FileStamp stamp;
};

class FileStore {
 public:
  virtual ~FileStore() = default;
  // The whole of a regular file that is at most `limit` bytes long; kErrTooLarge for a
  // longer one, which is not read.
  virtual FileRead Read(const std::string& path, size_t limit) = 0;
  // Makes `bytes` the whole file in one write. `was` is the version they were made
  // from (nullopt: there was no file); when the file is no longer that version, nothing
  // is written and the answer is kErrChanged. A missing folder is not created. 0 when
  // written, else the reason, and the file keeps what it had.
  virtual int Write(const std::string& path, std::string_view bytes,
                    const std::optional<FileStamp>& was) = 0;
  // Whether `path` opens for reading, as a player opens it, and is no folder. May block
  // as long as the file system does.
  virtual bool OpensAsFile(const std::string& path) = 0;
};

}  // namespace tessal
