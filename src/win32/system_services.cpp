/*
 * Implements the platform interfaces by direct Windows calls, converting text between CP932 or
 * UTF-8 and UTF-16 on the way. Window handles cross the interface as 32-bit numbers. The instance
 * lock rests on the mutex's existence, not on waiting for it, so the handle must stay open as long
 * as the lock is held.
 */
#include "win32/system_services.h"

#include <cstdio>

#include "core/text/cp932.h"
#include "win32/wide_text.h"

namespace tessal::win32 {

namespace {
// Per session: two starts in the same instant on one desktop cannot both run.
constexpr wchar_t kMutexName[] = L"Local\\Tessal_Instance";
}

// A null class name matches windows of every class, so the caption alone decides; 0 means none was
// found. Windows handles have 32 significant bits even in 64-bit programs, so the narrowing loses
// nothing.
uint32_t Win32WindowFinder::FindWindowA(std::string_view captionCp932) {
  const std::wstring caption = Wide(Cp932ToUtf8(captionCp932));
  HWND found = FindWindowW(nullptr, caption.c_str());
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(found));
}

bool Win32WindowFinder::BringToFront(uint32_t window) {
  HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
  // The window may have closed since the search that gave its number.
  if (!IsWindow(w)) return false;
  ShowWindow(w, SW_RESTORE);
  return SetForegroundWindow(w) != 0;
}

bool Win32SystemParameters::SystemParametersInfoA(uint32_t action, int32_t uiParam, void* pvParam,
                                                  uint32_t fWinIni) {
  if (action == SPI_SETSCREENSAVERRUNNING) {
    // Kept before the call and whatever its result, so SaverRunning tells what was last asked for.
    running_ = uiParam != 0;
    // Windows asks for a BOOL and somewhere to put the old one.
    BOOL old = FALSE;
    return SystemParametersInfoW(action, running_ ? TRUE : FALSE, pvParam ? pvParam : &old, fWinIni) != 0;
  }
  return SystemParametersInfoW(action, static_cast<UINT>(uiParam), pvParam, fWinIni) != 0;
}

// For `"C:\a b.scr" /s ` the closing quote is at 11, so i starts at 12, skips the blank to 13, and
// the trailing blank is cut, leaving `/s`. A quote that is never closed takes the whole line as
// the name and leaves nothing.
std::wstring ArgumentsOf(std::wstring_view line) {
  size_t i = 0;
  if (!line.empty() && line[0] == L'"') {
    const size_t end = line.find(L'"', 1);
    i = end == std::wstring_view::npos ? line.size() : end + 1;
  } else {
    while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
  }
  while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
  std::wstring rest(line.substr(i));
  while (!rest.empty() && (rest.back() == L' ' || rest.back() == L'\t')) rest.pop_back();
  return rest;
}

std::string Win32Process::ArgumentText() const { return Utf8(ArgumentsOf(GetCommandLineW())); }

std::string Win32Process::ExecutableFolder() const {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A path that doesn't fit is cut and returns the full buffer size, so only a smaller n is a
    // whole path; otherwise the buffer doubles, 260 to 520 and so on.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return Utf8(slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash));
}

// ExitProcess doesn't unwind the stack, so destructors of the callers' locals don't run.
void Win32Process::EndNow(int status) {
  std::fflush(stderr);
  ExitProcess(static_cast<UINT>(status));
}

Win32InstanceLock::~Win32InstanceLock() {
  if (mutex_) CloseHandle(mutex_);
}

bool Win32InstanceLock::TryAcquire() {
  if (mutex_) return true;
  HANDLE m = CreateMutexW(nullptr, TRUE, kMutexName);
  if (!m) return false;
  // CreateMutexW also gives a valid handle when the name exists; only the last error tells the two
  // apart, so it must be read before any other call. Closing that extra handle keeps it from
  // holding the name after the first owner ends.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(m);
    return false;
  }
  mutex_ = m;
  return true;
}

bool Win32InstanceLock::IsFree() {
  if (mutex_) return false;
  // Opens without creating, so asking never takes the lock. The answer holds only for that moment;
  // TryAcquire decides.
  HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, kMutexName);
  if (!m) return true;
  CloseHandle(m);
  return false;
}

}  // namespace tessal::win32
