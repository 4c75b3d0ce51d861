#pragma once
// The music's media calls on winmm itself: mciSendStringW and mciGetErrorStringW with
// the program's code page 932 text as UTF-16 (the A functions would read it in the
// locale's code page), waveOutGetNumDevs, PlaySoundW.

#include "platform/media_control.h"

namespace tessal::win32 {

class Win32MediaControl final : public MediaControl {
 public:
  uint32_t mciSendStringA(std::string_view commandCp932, char* reply, uint32_t replyLength,
                          uintptr_t callback) override;
  bool mciGetErrorStringA(uint32_t code, char* buffer, uint32_t length) override;
  uint32_t waveOutGetNumDevs() override;
  bool PlaySoundA(const char* nameCp932, uintptr_t module, uint32_t flags) override;
};

}  // namespace tessal::win32
