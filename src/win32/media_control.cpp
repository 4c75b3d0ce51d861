/*
 * Carries the program's code page 932 media calls to the wide winmm functions. Incoming text goes
 * through UTF-8 to UTF-16, and replies take the same way back through ToBuffer, which fits them to
 * the caller's buffer.
 */
#include "win32/media_control.h"

#include <cstring>
#include <string>

#include "core/text/cp932.h"
#include "win32/wide_text.h"
#include "win32/windows_api.h"

#include <mmsystem.h>

namespace tessal::win32 {

namespace {

std::wstring FromCp932(std::string_view text) { return Wide(Cp932ToUtf8(text)); }

// Wide text back into a code page 932 buffer of `length` bytes, NUL-terminated and cut
// where it no longer fits (never inside a double-byte character).
void ToBuffer(const std::wstring& text, char* buffer, uint32_t length) {
  if (!buffer || length == 0) return;
  const std::string bytes = Utf8ToCp932(Utf8(text));
  size_t n = 0;
  // Steps by whole characters, two bytes after a lead byte. With a length of 4 and two double-byte
  // characters, the first fits, the second would need byte 4, which the NUL takes, and n stays 2.
  while (n < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[n]);
    const size_t unit = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
    if (n + unit > length - 1) break;
    n += unit;
  }
  std::memcpy(buffer, bytes.data(), n);
  buffer[n] = '\0';
}

}  // namespace

uint32_t Win32MediaControl::mciSendStringA(std::string_view commandCp932, char* reply, uint32_t replyLength,
                                           uintptr_t callback) {
  const std::wstring command = FromCp932(commandCp932);
  wchar_t answer[1024] = {};
  const MCIERROR e = mciSendStringW(command.c_str(), answer, static_cast<UINT>(std::size(answer)),
                                    reinterpret_cast<HWND>(callback));
  // A failed command leaves an empty reply, so the caller does not read old buffer contents.
  ToBuffer(e == 0 ? std::wstring(answer) : std::wstring(), reply, replyLength);
  return static_cast<uint32_t>(e);
}

bool Win32MediaControl::mciGetErrorStringA(uint32_t code, char* buffer, uint32_t length) {
  wchar_t text[256] = {};
  if (!mciGetErrorStringW(code, text, static_cast<UINT>(std::size(text))) || !buffer || length == 0) return false;
  ToBuffer(text, buffer, length);
  return true;
}

// The leading :: picks the winmm function; without it the method would call itself.
uint32_t Win32MediaControl::waveOutGetNumDevs() { return ::waveOutGetNumDevs(); }

bool Win32MediaControl::PlaySoundA(const char* nameCp932, uintptr_t module, uint32_t flags) {
  // A null name stops the sound that is playing; module and flags are not used then.
  if (!nameCp932) return PlaySoundW(nullptr, nullptr, 0) != 0;
  const std::wstring name = FromCp932(nameCp932);
  return PlaySoundW(name.c_str(), reinterpret_cast<HMODULE>(module), flags) != 0;
}

}  // namespace tessal::win32
