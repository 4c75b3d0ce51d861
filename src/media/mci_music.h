#pragma once
// The "MPEGVideo" device (one sound file under a name, played through SDL2_mixer's
// music) and the looping wave sound of PlaySoundA (an SDL2_mixer chunk on a channel).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "media/mci_audio.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace tessal::mci {

class MusicFile {
 public:
  // The audio output opens here; an error code when it cannot or the file is not
  // a sound file it can play.
  static std::variant<std::unique_ptr<MusicFile>, uint32_t> Open(Audio& audio,
                                                                   const std::string& utf8Path);
  ~MusicFile();
  MusicFile(const MusicFile&) = delete;
  MusicFile& operator=(const MusicFile&) = delete;

  // From the given time, or on from where it was stopped (the start after it has
  // played to its end). Only one file plays at a time: the caller stops the others.
  uint32_t Play(std::optional<double> fromSeconds);
  void Stop(bool pause);
  void Seek(double seconds);
  std::string Mode();      // "playing", "paused" or "stopped"
  bool Started();          // playing or paused
  double PositionSeconds();
  double LengthSeconds() const;

 private:
  explicit MusicFile(_Mix_Music* m) : music_(m) {}
  void NoticeEnd();
  _Mix_Music* music_;
  bool started_ = false;
  bool paused_ = false;
  double resume_ = 0;
};

class WaveSound {
 public:
  ~WaveSound() { Stop(); }
  // Starts the file (stopping the sound before it); false when it cannot be played.
  bool Play(Audio& audio, const std::string& utf8Path, bool loop, bool wait);
  void Stop();
  bool Playing() const;

 private:
  Mix_Chunk* chunk_ = nullptr;
  int channel_ = -1;
};

}  // namespace tessal::mci
