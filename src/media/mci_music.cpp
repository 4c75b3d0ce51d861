/*
 * Plays music files and wave sounds through SDL2_mixer, which has a single music stream; Audio
 * records who owns it, so an object halts only its own playback. Both classes guard their state
 * with Audio's lock. If the output is still opening, they register as listeners, note what was
 * asked for, and act on it in OutputSettled. Nothing reports the end of a music file: the calls
 * that depend on it run NoticeEnd first and find out then.
 */
#include "media/mci_music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "media/mci_errors.h"

namespace tessal::mci {

namespace {
// Only a regular file (behind any links) is read as sound: a FIFO would block the
// open until some writer came, and a device such as /dev/zero never ends, and either
// would hold the saver before it ever shows.
bool IsRegularFile(const std::string& utf8Path, long* size = nullptr) {
  struct stat st {};
  if (::stat(utf8Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = static_cast<long>(st.st_size);
  return true;
}

// A decoder that reads the file as it plays, chosen by what the file holds.
Mix_Music* StreamOf(const std::string& utf8Path, SoundKind kind) {
  SDL_RWops* rw = SDL_RWFromFile(utf8Path.c_str(), "rb");
  if (rw == nullptr) return nullptr;
  // The final 1 hands rw to SDL_mixer, which closes it with the music or when loading fails.
  return Mix_LoadMUSType_RW(rw, kind == SoundKind::Wav ? MUS_WAV : MUS_MP3, 1);
}
}  // namespace

std::variant<std::unique_ptr<MusicFile>, uint32_t> MusicFile::Open(Audio& audio,
                                                                   const std::string& utf8Path) {
  struct stat st {};
  if (::stat(utf8Path.c_str(), &st) != 0) return kFileNotFound;
  if (!S_ISREG(st.st_mode)) return kInvalidFile;
  // A trial open reports an unreadable file as not found before a decoder is involved.
  if (std::FILE* f = std::fopen(utf8Path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    return kFileNotFound;
  }
  const SoundKind kind = SoundKindOfFile(utf8Path);
  if (kind == SoundKind::None) return kInvalidFile;
  if (audio.RequestMixer() == Audio::State::Failed) return kCannotLoadDriver;
  // Declared outside the locked block, because on failure its destructor takes the lock itself.
  std::unique_ptr<MusicFile> file(new MusicFile(audio, utf8Path, kind));
  {
    auto lock = audio.Lock();
    // Read again under the lock, since the output may have settled after the request above.
    switch (audio.MixerStateLocked()) {
      case Audio::State::Ready:
        if (file->Load()) return file;
        break;
      case Audio::State::Opening:
        audio.AddListener(file.get());
        return file;
      default:
        break;
    }
  }
  // Either loading or the output failed. An output that is ready puts the blame on the file.
  return audio.RequestMixer() == Audio::State::Ready ? kInvalidFile : kCannotLoadDriver;
}

MusicFile::~MusicFile() {
  auto lock = audio_.Lock();
  // Comes first, even when nothing was loaded, so that OutputSettled cannot reach a destroyed
  // object.
  audio_.RemoveListener(this);
  if (music_ == nullptr) return;
  if (audio_.OwnsMusic(this)) {
    Mix_HaltMusic();
    audio_.SetMusicOwner(nullptr);
  }
  Mix_FreeMusic(music_);
}

bool MusicFile::Load() {
  music_ = StreamOf(path_, kind_);
  return music_ != nullptr;
}

void MusicFile::OutputSettled(bool ready) {
  // From here on Play returns a hardware error, and NoticeEnd counts a started play as ended.
  if (!ready || !Load()) {
    silent_ = true;
    return;
  }
  if (!started_) return;
  Start(startAt_);
  // A pause asked for during the wait is applied right after the start.
  if (paused_ && !silent_) Mix_PauseMusic();
}

void MusicFile::Start(double at) {
  if (Mix_PlayMusic(music_, 1) != 0) {
    silent_ = true;
    return;
  }
  audio_.SetMusicOwner(this);
  // Follows the start because SDL_mixer sets the position of the music that is playing.
  if (at > 0) Mix_SetMusicPosition(at);
}

void MusicFile::NoticeEnd() {
  if (!started_ || paused_) return;
  const bool ended =
      silent_ || (music_ != nullptr && (!audio_.OwnsMusic(this) || Mix_PlayingMusic() == 0));
  if (ended) {
    started_ = false;
    resume_ = 0;
  }
}

double MusicFile::At() {
  if (music_ == nullptr) return startAt_;
  const double at = Mix_GetMusicPosition(music_);
  // SDL_mixer gives a negative value when it cannot tell the position; that becomes 0.
  return at > 0 ? at : 0;
}

uint32_t MusicFile::Play(std::optional<double> fromSeconds) {
  auto lock = audio_.Lock();
  NoticeEnd();
  // Only a play without "from" resumes; during the wait it just clears the pause.
  if (started_ && paused_ && !fromSeconds) {
    if (music_ != nullptr) Mix_ResumeMusic();
    paused_ = false;
    return kOk;
  }
  if (silent_) return kHardware;
  // A given position wins, then the current one, then where the last stop or seek left it: stopped
  // at 12.5 s, it goes on at 12.5 s.
  const double at = fromSeconds ? *fromSeconds : (started_ ? At() : resume_);
  if (music_ != nullptr) {
    if (Mix_PlayMusic(music_, 1) != 0) return kHardware;
    audio_.SetMusicOwner(this);
    if (at > 0) Mix_SetMusicPosition(at);
  } else {
    startAt_ = at;  // starts when the output opens
  }
  started_ = true;
  paused_ = false;
  return kOk;
}

void MusicFile::Stop(bool pause) {
  auto lock = audio_.Lock();
  NoticeEnd();
  if (!started_) return;
  const bool mine = music_ != nullptr && audio_.OwnsMusic(this);
  if (pause) {
    if (mine) Mix_PauseMusic();
    paused_ = true;
    return;
  }
  // Read before the halt, which would lose the position.
  resume_ = At();
  if (mine) Mix_HaltMusic();
  started_ = false;
  paused_ = false;
}

void MusicFile::Seek(double seconds) {
  Stop(false);
  auto lock = audio_.Lock();
  // Set after Stop, which writes resume_ itself. The file stays stopped until the next Play.
  resume_ = seconds;
}

std::string MusicFile::Mode() {
  auto lock = audio_.Lock();
  NoticeEnd();
  if (!started_) return "stopped";
  return paused_ ? "paused" : "playing";
}

bool MusicFile::Started() {
  auto lock = audio_.Lock();
  NoticeEnd();
  return started_;
}

double MusicFile::PositionSeconds() {
  auto lock = audio_.Lock();
  NoticeEnd();
  return started_ ? At() : resume_;
}

double MusicFile::LengthSeconds() {
  auto lock = audio_.Lock();
  if (music_ == nullptr) return 0;
  const double d = Mix_MusicDuration(music_);
  return d > 0 ? d : 0;
}

WaveSound::~WaveSound() { Stop(); }

bool WaveSound::Play(const std::string& utf8Path, bool loop, bool wait) {
  // Checked before StopLocked, so a name that cannot be played leaves the current sound running.
  if (!IsRegularFile(utf8Path) || SoundKindOfFile(utf8Path) != SoundKind::Wav) return false;
  if (audio_.RequestMixer() == Audio::State::Failed) return false;
  auto lock = audio_.Lock();
  StopLocked();
  path_ = utf8Path;
  loop_ = loop;
  switch (audio_.MixerStateLocked()) {
    case Audio::State::Ready:
      if (!Start()) return false;
      break;
    case Audio::State::Opening:
      if (wait) return false;  // a play that holds the caller needs the output now
      waiting_ = true;
      audio_.AddListener(this);
      return true;
    default:
      return false;
  }
  // Playing takes the lock itself on each round, so it must be free during the wait.
  lock.unlock();
  while (wait && Playing()) SDL_Delay(10);
  return true;
}

void WaveSound::OutputSettled(bool ready) {
  waiting_ = false;
  if (ready) Start();
}

bool WaveSound::Start() {
  long size = 0;
  // Checked again because the file may have changed while the output was opening.
  if (!IsRegularFile(path_, &size)) return false;
  // A small file is loaded whole and mixed on a free channel; a larger one is streamed and takes
  // over the music stream.
  if (size <= kChunkFileBytes) {
    chunk_ = Mix_LoadWAV(path_.c_str());
    if (chunk_ != nullptr) channel_ = Mix_PlayChannel(-1, chunk_, loop_ ? -1 : 0);
    // channel_ is -1 unless a channel was found, as Play ran StopLocked before.
    if (channel_ >= 0) return true;
  } else {
    stream_ = StreamOf(path_, SoundKind::Wav);
    if (stream_ != nullptr && Mix_PlayMusic(stream_, loop_ ? -1 : 1) == 0) {
      audio_.SetMusicOwner(this);
      return true;
    }
  }
  StopLocked();
  return false;
}

void WaveSound::Stop() {
  auto lock = audio_.Lock();
  StopLocked();
}

// The caller holds the lock. It may run in any state, also twice, because each pointer is cleared
// after its release.
void WaveSound::StopLocked() {
  audio_.RemoveListener(this);
  waiting_ = false;
  if (chunk_ != nullptr) {
    if (channel_ >= 0) Mix_HaltChannel(channel_);
    Mix_FreeChunk(chunk_);
  }
  chunk_ = nullptr;
  channel_ = -1;
  if (stream_ != nullptr) {
    if (audio_.OwnsMusic(this)) {
      Mix_HaltMusic();
      audio_.SetMusicOwner(nullptr);
    }
    Mix_FreeMusic(stream_);
  }
  stream_ = nullptr;
}

bool WaveSound::Playing() {
  auto lock = audio_.Lock();
  // A sound waiting for the output counts as playing.
  if (waiting_) return true;
  if (chunk_ != nullptr) return channel_ >= 0 && Mix_Playing(channel_) != 0;
  return stream_ != nullptr && audio_.OwnsMusic(this) && Mix_PlayingMusic() != 0;
}

}  // namespace tessal::mci
