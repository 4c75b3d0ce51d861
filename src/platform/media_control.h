#pragma once
// mciSendStringA, mciGetErrorStringA, waveOutGetNumDevs and PlaySoundA. The media
// commands are texts ("open cdaudio alias cd", "play cd from 3 to 4", "status cd mode").
// Command texts and sound names are code page 932 bytes, as the "A" functions (the
// Windows calls that take code page 932 text) take them.

#include <cstdint>
#include <string_view>

namespace tessal {

// PlaySoundA flags the program uses or may meet.
inline constexpr uint32_t kSndSync = 0x0000;
inline constexpr uint32_t kSndAsync = 0x0001;
inline constexpr uint32_t kSndNoDefault = 0x0002;
inline constexpr uint32_t kSndMemory = 0x0004;
inline constexpr uint32_t kSndLoop = 0x0008;
inline constexpr uint32_t kSndNoStop = 0x0010;
inline constexpr uint32_t kSndFilename = 0x00020000;

class MediaControl {
 public:
  virtual ~MediaControl() = default;
  // Runs one command string. Returns 0 on success or an error code; the answer goes
  // to `reply` as NUL-terminated text of at most replyLength bytes (nothing is
  // written when reply is null or replyLength is 0; an empty answer on failure).
  virtual uint32_t mciSendStringA(std::string_view commandCp932, char* reply,
                                  uint32_t replyLength, uintptr_t callback) = 0;
  // The description of an error code, NUL-terminated and cut to `length` bytes;
  // false when the code has none (or there is no room).
  virtual bool mciGetErrorStringA(uint32_t code, char* buffer, uint32_t length) = 0;
  // The number of audio output devices.
  virtual uint32_t waveOutGetNumDevs() = 0;
  // With a name: plays that sound file (looping with kSndLoop, in the background with
  // kSndAsync). With null: stops the sound that is playing.
  virtual bool PlaySoundA(const char* nameCp932, uintptr_t module, uint32_t flags) = 0;
};

}  // namespace tessal
