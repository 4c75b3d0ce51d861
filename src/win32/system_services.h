#pragma once
// The platform interfaces on Win32 itself: the window search by caption, the saver
// flags, the cursor, the process (command line, executable folder, ending) and the
// single-instance lock (a named mutex).

#include "win32/windows_api.h"

#include <string>

#include "platform/cursor.h"
#include "platform/instance_lock.h"
#include "platform/process.h"
#include "platform/system_parameters.h"
#include "platform/window_finder.h"

namespace tessal::win32 {

class Win32WindowFinder final : public WindowFinder {
 public:
  uint32_t FindWindowA(std::string_view captionCp932) override;
  bool BringToFront(uint32_t window) override;
};

class Win32SystemParameters final : public SystemParameters {
 public:
  bool SystemParametersInfoA(uint32_t action, int32_t uiParam, void* pvParam, uint32_t fWinIni) override;
  bool SaverRunning() const override { return running_; }
  // Windows itself keeps other programs from the input while the flag is set.
  void SaverWindowShown(uint32_t) override {}
  void KeepSaverGrab() override {}

 private:
  bool running_ = false;
};

class Win32Cursor final : public CursorControl {
 public:
  int ShowCursor(bool show) override { return ::ShowCursor(show ? TRUE : FALSE); }
};

class Win32Process final : public Process {
 public:
  // The command line after the program's name, leading blanks dropped.
  std::string ArgumentText() const override;
  // The folder of the .scr, where Tessal.ini lives.
  std::string ExecutableFolder() const override;
  char PathSeparator() const override { return '\\'; }
  [[noreturn]] void EndNow(int status) override;
};

class Win32InstanceLock final : public InstanceLock {
 public:
  ~Win32InstanceLock() override;
  bool TryAcquire() override;
  bool IsFree() override;

 private:
  HANDLE mutex_ = nullptr;
};

// The command line's text after the program name (quoted or not), without the blanks
// that follow it.
std::wstring ArgumentsOf(std::wstring_view commandLine);

}  // namespace tessal::win32
