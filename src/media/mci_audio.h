#pragma once
// The one audio output of the media interpreter: SDL2 with SDL2_mixer, opened on first
// use only, so a program that plays nothing never touches audio. Music (MP3, long WAV)
// and sound chunks (short WAV) go through the mixer; CD audio is added after the mix by
// a PCM source, 44.1 kHz 16-bit little-endian stereo, the format the output is opened
// in, so CD samples reach the output unchanged.
//
// A sound server can be alive and not answer (stopped, swapped out): the output is
// opened on a thread of its own, and a caller waits for it a few tens of milliseconds
// at most. What is asked of the output meanwhile waits in the devices and starts once
// it is open; if it never opens, they stay silent.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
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
  enum class State { Closed, Opening, Ready, Failed };

  // A device with sound to start once the output is there. Called once, with the
  // output's lock held, on whichever thread saw the output open or fail.
  class Listener {
   public:
    virtual void OutputSettled(bool ready) = 0;

   protected:
    ~Listener() = default;
  };

  // The longest a caller waits for the driver, once per Audio (the first request).
  static constexpr std::chrono::milliseconds kOpenWait{40};

  // With enabled false nothing ever opens (the interpreter then has no audio output).
  explicit Audio(bool enabled);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Asks for the output and the mixer.
  State RequestMixer();
  // The number of output devices: 0 when audio cannot start, 1 while the driver is
  // still being asked (its default device is assumed).
  int OutputDeviceCount();

  // Held around every mixer call of the devices, so they never meet the opening
  // thread's start of waiting sound. Never held while the output is being opened.
  std::unique_lock<std::mutex> Lock();
  // Both under Lock(). A listener registered while the output is Opening is told once.
  void AddListener(Listener* l);
  void RemoveListener(Listener* l);
  // Under Lock(): who last started the one music stream (a file or the wave sound).
  State MixerStateLocked() const;
  void SetMusicOwner(const void* owner);
  bool OwnsMusic(const void* owner) const;

  // The source the mixer thread adds after each mix; null for none.
  void SetPcmSource(PcmSource* source);

  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  // The state the opening thread and the mixer thread share with this object; it
  // outlives the object while the opening thread still waits for the driver.
  struct Shared;

 private:
  State Request(bool mixer);

  std::shared_ptr<Shared> s_;
};

}  // namespace tessal::mci
