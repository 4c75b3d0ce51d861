#pragma once
// The one audio output of the media interpreter: SDL2 with SDL2_mixer, opened on first
// use only, so a program that plays nothing never touches audio. Music (MP3) and
// sound chunks (WAV) go through the mixer; CD audio is added after the mix by a PCM
// source, 44.1 kHz 16-bit little-endian stereo, the format the output is opened in,
// so CD samples reach the output unchanged.

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tessal::mci {

// Called on the mixer's own thread with interleaved stereo samples to add into.
class PcmSource {
 public:
  virtual ~PcmSource() = default;
  virtual void MixInto(int16_t* samples, size_t count) = 0;
};

class Audio {
 public:
  // With enabled false nothing ever opens (the interpreter then has no audio output).
  explicit Audio(bool enabled) : enabled_(enabled) {}
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Opens the output and the mixer if not yet done; false when that is not possible.
  bool EnsureMixer();
  // The SDL audio subsystem alone (enough to count devices).
  bool EnsureSubsystem();
  int OutputDeviceCount();

  // The source the mixer thread adds after each mix; null for none.
  void SetPcmSource(PcmSource* source);

  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

 private:
  static void PostMix(void* self, uint8_t* stream, int length);

  bool enabled_;
  bool subsystem_ = false;
  bool mixer_ = false;
  bool mixerFailed_ = false;
  // Guards source_, which the mixer thread reads in PostMix. Taken alone on the
  // user-interface thread; on the mixer thread inside SDL's device lock and before the
  // source's own lock (device lock, then this, then the source's).
  std::mutex sourceMutex_;
  PcmSource* source_ = nullptr;
};

}  // namespace tessal::mci
