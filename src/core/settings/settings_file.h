#pragma once
// TessalB (Tessal_B), the main module: the settings file and the saver flag. One
// object per process in the program, a fresh one per test.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cursor.h"
#include "platform/file_store.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/instance_lock.h"
#include "platform/system_parameters.h"
#include "platform/window_finder.h"
#include "core/settings/settings_record.h"

namespace tessal {

struct StartupPlatform {
  WindowFinder& windows;
  SystemParameters& system;
  CursorControl& cursor;
  Profile& profile;
  Process& process;
  // The lock taken before the window search; none in tests that do not ask for it.
  InstanceLock* instance = nullptr;
};

// TessalB, the settings module (the B of the program's own names): the
// settings record, LoadSettings and the settings file.
class TessalB {
 public:
  explicit TessalB(StartupPlatform platform) : p_(platform) {}

  SettingsRecord& Settings() { return settings_; }
  const SettingsRecord& Settings() const { return settings_; }

  // SPI_SETSCREENSAVERRUNNING with uiParam = NOT stopped (-1 or 0).
  void SetSaverStopped(bool stopped);

  // Reads the four settings. The music file itself is not looked at here: a file system
  // that never answers (a server gone, a sleeping disk) would hold the window that
  // follows. Whoever uses the file runs FileExistsWith where nothing waits for it, and
  // ForgetMusicFile when it is missing.
  void LoadSettings();
  // May block as long as the file system does. Static, so a thread left waiting on a
  // file system holds nothing of TessalB that goes at the end.
  static bool FileExistsWith(FileStore& files, std::string_view path, char separator);
  // The settings as they stand when the music file does not exist: no file, and no
  // file music.
  static void ForgetMusicFile(SettingsRecord& s);
  // Both: false when the file was forgotten. Blocks as FileExistsWith does.
  static bool CheckMusicFileWith(FileStore& files, SettingsRecord& s, char separator);
  // Keys missing from the file are read from the process's defaults file, if any.
  std::string GetIniString(std::string_view section, std::string_view key, std::string_view path);
  // 0 when written, else the errno of the failure (the file then keeps what it had).
  int PutIniString(std::string_view section, std::string_view key, std::string_view value,
                   std::string_view path);
  // A path, stored so that it reads back byte for byte (core/text/exact_ansi.h), and read
  // whole: only the stored form's own length bounds it.
  std::string GetIniPath(std::string_view section, std::string_view key, std::string_view path);
  int PutIniPath(std::string_view section, std::string_view key, std::string_view value,
                 std::string_view path);
  // Several keys written together, as the dialog's Save writes its four: one write of
  // the file, so a crash leaves the old settings or the new, never half of them. A path
  // value is stored as PutIniPath stores it. 0 when written, else the errno.
  struct IniEntry {
    std::string_view key;
    std::string value;
    bool isPath = false;
  };
  int PutIniEntries(std::string_view section, const std::vector<IniEntry>& entries,
                    std::string_view path);
  // The executable's folder followed by the separator and "Tessal.ini", built afresh.
  std::string SettingsPath() const;

  // The remembered pointer point of the dialog's zoom animation.
  int16_t CursorX = 0;
  int16_t CursorY = 0;

  StartupPlatform& Platform() { return p_; }

 private:
  std::string ReadLayered(std::string_view section, std::string_view key, size_t size,
                          std::string_view path);
  int Write(std::string_view section, std::string_view key, std::string ansiValue,
            std::string_view path);
  StartupPlatform p_;
  SettingsRecord settings_;
};

}  // namespace tessal
