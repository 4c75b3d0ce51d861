#pragma once
// PosixFileStore: the settings file on a POSIX file system. A write replaces the file
// atomically (a new file beside it, flushed, renamed over it) where the folder takes a
// new file and the file is this user's; else it writes over the old bytes in place.
#include <set>
#include <string>

#include "platform/file_store.h"

namespace tessal {

class PosixFileStore final : public FileStore {
 public:
  // Reading first tidies the file's folder of what killed writes left (once per folder).
  FileRead Read(const std::string& path, size_t limit) override;
  // A symbolic link is followed only where the link and the file it leads to are this
  // user's (so a user's own dotfiles link works, and another user's link leads nowhere);
  // the superuser writes into no folder of another user. Owner group and mode stay.
  int Write(const std::string& path, std::string_view bytes,
            const std::optional<FileStamp>& was) override;
  bool OpensAsFile(const std::string& path) override;

 private:
  std::set<std::string> tidied_;
};

// Whether this user may write the file: it exists, has a write bit (a file without one
// is read-only to everyone, root included) and the system grants the write.
bool CanWrite(const std::string& path);

// Removes the temporary files of writes in `folder` whose process no longer exists
// (a write killed half-way), our own files only.
void RemoveStaleTemporaries(const std::string& folder);

}  // namespace tessal
