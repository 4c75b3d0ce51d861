#pragma once
// Win32FileStore: the settings file on a Windows file system. A write makes a new file
// beside the old one, flushes it and puts it in the old one's place (ReplaceFileW, or
// MoveFileExW when there was none), so the file is either the old or the new one; where
// the folder takes no new file it writes over the old bytes. A read-only file is refused.

#include "platform/file_store.h"

namespace tessal::win32 {

class Win32FileStore final : public FileStore {
 public:
  FileRead Read(const std::string& path, size_t limit) override;
  int Write(const std::string& path, std::string_view bytes, const std::optional<FileStamp>& was) override;
  bool OpensAsFile(const std::string& path) override;
};

// The errno value a Windows error stands for (EIO for the rest).
int ErrnoOf(unsigned long windowsError);

}  // namespace tessal::win32
