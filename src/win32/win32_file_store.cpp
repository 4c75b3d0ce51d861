/*
 * Reads and replaces whole files, guarding against changes made in between. Read returns a stamp
 * of identity, size and times with the bytes; Write takes such a stamp back and refuses with
 * kErrChanged if the file on disk no longer matches. Errors travel as errno values through
 * ErrnoOf, which must get the last error before another Windows call can overwrite it.
 */
#include "win32/win32_file_store.h"

#include <cerrno>

#include "win32/wide_text.h"
#include "win32/windows_api.h"

namespace tessal::win32 {

namespace {

// Closes a handle when it goes out of scope.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  bool Open() const { return h != INVALID_HANDLE_VALUE; }
};

int64_t Ns(const FILETIME& t) {
  return static_cast<int64_t>((uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime) * 100);
}

// Volume serial number and file index together identify the file, so a replacement under the same
// name is noticed even if its size is equal. The changedNs field carries the creation time.
bool StampOf(HANDLE h, FileStamp& stamp, bool& folder) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.inode = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  stamp.size = static_cast<int64_t>(uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
  stamp.modifiedNs = Ns(info.ftLastWriteTime);
  stamp.changedNs = Ns(info.ftCreationTime);
  return true;
}

// The current version of the file; ENOENT when there is none.
int CurrentStamp(const std::wstring& path, FileStamp& stamp) {
  // Asking for no access rights is enough to read the attributes and avoids a sharing conflict
  // with a program that has the file open. The backup flag lets folders open too, so they can be
  // reported as EISDIR.
  Handle f{CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (!f.Open()) return ErrnoOf(GetLastError());
  bool folder = false;
  if (!StampOf(f.h, stamp, folder)) return ErrnoOf(GetLastError());
  return folder ? EISDIR : 0;
}

bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    // WriteFile counts in 32 bits, so 2.5 GiB goes out as pieces of 1, 1 and 0.5 GiB. It may also
    // write less than asked; the loop goes on from what was written.
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    if (!WriteFile(h, bytes.data(), chunk, &n, nullptr) || n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

// Over the old bytes, for a file whose folder takes no new file.
int WriteInPlace(const std::wstring& path, std::string_view bytes) {
  Handle f{CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!f.Open()) return ErrnoOf(GetLastError());
  // SetEndOfFile cuts off the old tail: 60 new bytes over 100 old ones would otherwise leave 40
  // behind.
  if (!WriteAll(f.h, bytes) || !SetEndOfFile(f.h) || !FlushFileBuffers(f.h)) return ErrnoOf(GetLastError());
  return 0;
}

}  // namespace

int ErrnoOf(unsigned long e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

FileRead Win32FileStore::Read(const std::string& path, size_t limit) {
  FileRead r;
  const std::wstring wide = Wide(path);
  Handle f{CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (!f.Open()) {
    r.error = ErrnoOf(GetLastError());
    return r;
  }
  bool folder = false;
  if (!StampOf(f.h, r.stamp, folder)) {
    r.error = ErrnoOf(GetLastError());
    return r;
  }
  if (folder) {
    r.error = EISDIR;
    return r;
  }
  // Checked before the buffer is sized, so an oversized file costs no memory.
  if (static_cast<uint64_t>(r.stamp.size) > limit) {
    r.error = kErrTooLarge;
    return r;
  }
  r.bytes.resize(static_cast<size_t>(r.stamp.size));
  size_t at = 0;
  while (at < r.bytes.size()) {
    DWORD n = 0;
    if (!ReadFile(f.h, r.bytes.data() + at, static_cast<DWORD>(r.bytes.size() - at), &n, nullptr)) {
      r.error = ErrnoOf(GetLastError());
      r.bytes.clear();
      return r;
    }
    // The file became shorter after its size was taken. If 10 bytes were expected and 6 came, the
    // result is cut to 6, while the stamp still says 10.
    if (n == 0) break;
    at += n;
  }
  r.bytes.resize(at);
  return r;
}

bool Win32FileStore::OpensAsFile(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) return false;
  Handle f{CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  FileStamp stamp;
  bool folder = false;
  return f.Open() && StampOf(f.h, stamp, folder) && !folder;
}

int Win32FileStore::Write(const std::string& path, std::string_view bytes, const std::optional<FileStamp>& was) {
  const std::wstring wide = Wide(path);
  FileStamp now;
  const int state = CurrentStamp(wide, now);
  const bool exists = state == 0;
  if (state != 0 && state != ENOENT) return state;
  // An empty `was` means the caller expects no file, so one that has appeared since counts as
  // changed, as does one that has vanished or has another stamp.
  if (exists != was.has_value() || (exists && now != *was)) return kErrChanged;
  if (exists) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return EACCES;
  }

  // Kept in the target's folder, hence on the same volume, so it can be put in place by a rename.
  // CREATE_NEW fails rather than reuse a leftover of that name.
  const std::wstring temporary = wide + L".new-" + std::to_wstring(GetCurrentProcessId());
  {
    Handle t{CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!t.Open()) {
      const int why = ErrnoOf(GetLastError());
      // A folder that takes no new file: an existing file is written over.
      return exists && why == EACCES ? WriteInPlace(wide, bytes) : why;
    }
    if (!WriteAll(t.h, bytes) || !FlushFileBuffers(t.h)) {
      const int why = ErrnoOf(GetLastError());
      // The file was opened without sharing, so it can't be deleted until this handle is closed.
      // The reset keeps the destructor from closing it twice.
      CloseHandle(t.h);
      t.h = INVALID_HANDLE_VALUE;
      DeleteFileW(temporary.c_str());
      return why;
    }
  }
  // The block above has closed the new file, which both calls need. MoveFileExW isn't told to
  // replace, so a file that appeared after the check makes it fail instead of being lost.
  const BOOL placed = exists ? ReplaceFileW(wide.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                            nullptr, nullptr)
                             : MoveFileExW(temporary.c_str(), wide.c_str(), MOVEFILE_WRITE_THROUGH);
  if (!placed) {
    const int why = ErrnoOf(GetLastError());
    DeleteFileW(temporary.c_str());
    return why;
  }
  return 0;
}

}  // namespace tessal::win32
