#pragma once
// The "MPEGVideo" device (one sound file under a name, played through SDL2_mixer's
// music) and the looping wave sound of PlaySoundA. Both decode as they play, so a file
// of any length takes the same memory; a short wave sound is held whole as a chunk on a
// channel of its own, so it can sound beside the music.
//
// Either may be asked to play before the audio output has opened: it then starts as
// soon as the output is there, and stays silent if the output never opens.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "media/mci_audio.h"
#include "media/sound_kind.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace tessal::mci {

class MusicFile final : private Audio::Listener {
 public:
  // An error code when the output cannot open, the file cannot be read or holds no
  // sound this device decodes.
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
  double LengthSeconds();

 private:
  MusicFile(Audio& audio, std::string path, SoundKind kind)
      : audio_(audio), path_(std::move(path)), kind_(kind) {}
  // Everything below runs under the output's lock.
  void OutputSettled(bool ready) override;
  bool Load();
  void Start(double at);
  void NoticeEnd();
  double At();

  Audio& audio_;
  const std::string path_;
  const SoundKind kind_;
  _Mix_Music* music_ = nullptr;
  bool silent_ = false;  // the output or the decoder gave up after the open
  bool started_ = false;
  bool paused_ = false;
  double resume_ = 0;
  double startAt_ = 0;  // where a play asked for before the output opened begins
};

class WaveSound final : private Audio::Listener {
 public:
  explicit WaveSound(Audio& audio) : audio_(audio) {}
  ~WaveSound();
  // Starts the file (stopping the sound before it); false when it cannot be played:
  // not a readable WAV file, or no audio output.
  bool Play(const std::string& utf8Path, bool loop, bool wait);
  void Stop();
  bool Playing();

  // Files up to this size are decoded whole into a chunk; longer ones stream.
  static constexpr long kChunkFileBytes = 2L << 20;

 private:
  // Under the output's lock.
  void OutputSettled(bool ready) override;
  bool Start();
  void StopLocked();

  Audio& audio_;
  std::string path_;
  bool loop_ = false;
  bool waiting_ = false;  // asked for before the output opened
  Mix_Chunk* chunk_ = nullptr;
  int channel_ = -1;
  _Mix_Music* stream_ = nullptr;
};

}  // namespace tessal::mci
