#pragma once
// The "cdaudio" device: a CD drive (or a cue/bin image) read through libcdio. Play
// reads the audio sectors digitally (with paranoia's error correction where the
// drive allows it) and hands them to the audio output, so the device's mode and
// position are its own, fed by what the output has consumed.
//
// A drive can take seconds to spin up, and a scratched disc longer: everything that
// touches the drive (opening it, its table of contents, the reads, a look for a new
// disc) happens on a thread of the device's own. The commands answer from what that
// thread last found and never wait for it, except for a short while at the open.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "media/cd_time.h"
#include "media/mci_audio.h"

namespace tessal::mci {

inline constexpr size_t kSectorBytes = 2352;

enum class CdMode { NotReady, DoorOpen, Stopped, Playing, Paused };

// Where the audio sectors come from: paranoia on a drive, plain reads on an image.
// Called on the drive thread only.
class SectorSource {
 public:
  virtual ~SectorSource() = default;
  // The next Read is of this sector.
  virtual void Seek(int32_t lsn) = 0;
  // One sector of 2352 bytes; false when it cannot be read.
  virtual bool Read(int32_t lsn, uint8_t* out) = 0;
};
// Tests put a source of their own in front of the drive's (a damaged range, say).
using SectorSourceWrap = std::function<std::unique_ptr<SectorSource>(std::unique_ptr<SectorSource>)>;

class CdAudio final : public PcmSource {
 public:
  // The longest the open waits for the drive to answer.
  static constexpr std::chrono::milliseconds kOpenWait{40};

  // source: a drive path or a .cue image; empty for the first drive libcdio finds.
  CdAudio(std::string source, Audio& audio, SectorSourceWrap wrap = {});
  ~CdAudio() override;
  CdAudio(const CdAudio&) = delete;
  CdAudio& operator=(const CdAudio&) = delete;

  uint32_t Open();
  void Close();
  bool IsOpen() const { return open_; }

  // False from the open until the drive thread has looked at the drive once.
  bool Looked();
  // From what the drive thread last found. False: no disc (or not yet read).
  bool HasDisc();
  bool HasAudio();  // a disc with at least one audio track
  const std::vector<CdTrack>& Tracks() const { return tracks_; }
  CdMode Mode();
  int32_t Position();
  const CdTrack* TrackAt(int32_t sector) const;
  const CdTrack* TrackNumber(long number) const;

  // Plays [from, to); to < 0 plays to the end of the audio that starts at `from`.
  uint32_t Play(int32_t from, int32_t to);
  uint32_t Seek(int32_t to);
  void Stop(bool pause);

  TimeFormat Format() const { return format_; }
  void SetFormat(TimeFormat f) { format_ = f; }
  // Position texts of the current time format (media/cd_time.h).
  std::string FormatPosition(int32_t sector) const;
  std::string FormatLength(int32_t sectors) const;
  // A position text of the current time format; an error code when it is not one or
  // lies outside the disc.
  std::variant<int32_t, uint32_t> ParsePosition(const std::string& text) const;

  // Mixer thread: never waits for the drive; a sector not yet read is a moment of
  // silence.
  void MixInto(int16_t* samples, size_t count) override;

  // What the drive thread shares with this object (it outlives the object while the
  // thread finishes with a slow drive).
  struct Shared;

 private:
  void Sync();
  void StopStream();
  void FinishIfEnded();
  int32_t AudioEnd(int32_t from) const;

  std::string source_;
  Audio& audio_;
  SectorSourceWrap wrap_;
  std::shared_ptr<Shared> s_;
  bool open_ = false;
  std::vector<CdTrack> tracks_;
  uint64_t tocSeen_ = 0;
  bool trayOpen_ = false;
  TimeFormat format_ = TimeFormat::Msf;

  // User-interface thread only.
  CdMode mode_ = CdMode::Stopped;
  int32_t position_ = 0;
  int32_t from_ = 0;
  int32_t to_ = 0;
};

}  // namespace tessal::mci
