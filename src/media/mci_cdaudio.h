#pragma once
// The "cdaudio" device: a CD drive (or a cue/bin image) read through libcdio. Play
// reads the audio sectors digitally (with paranoia's error correction where the
// drive allows it) on a reader thread and hands them to the audio output, so the
// device's mode and position are its own, fed by what the output has consumed.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "media/mci_audio.h"

struct _CdIo;
struct cdrom_drive_s;
struct cdrom_paranoia_s;

namespace tessal::mci {

inline constexpr int32_t kFramesPerSecond = 75;  // CD sectors per second
inline constexpr size_t kSectorBytes = 2352;

struct CdTrack {
  int number = 0;
  int32_t start = 0;  // first sector
  int32_t end = 0;    // one past the last sector
  bool audio = true;
};

enum class CdMode { NotReady, DoorOpen, Stopped, Playing, Paused };
enum class TimeFormat { Msf, Tmsf, Milliseconds };

class CdAudio final : public PcmSource {
 public:
  // source: a drive path or a .cue image; empty for the first drive libcdio finds.
  CdAudio(std::string source, Audio& audio);
  ~CdAudio() override;
  CdAudio(const CdAudio&) = delete;
  CdAudio& operator=(const CdAudio&) = delete;

  uint32_t Open();
  void Close();
  bool IsOpen() const { return open_; }

  // Refreshes the table of contents when the disc may have changed. False: no disc.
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
  // Position texts of the current time format.
  std::string FormatPosition(int32_t sector) const;
  std::string FormatLength(int32_t sectors) const;
  // A position text of the current time format; an error code when it is not one or
  // lies outside the disc.
  std::variant<int32_t, uint32_t> ParsePosition(const std::string& text) const;

  // Mixer thread.
  void MixInto(int16_t* samples, size_t count) override;

 private:
  using Sector = std::array<uint8_t, kSectorBytes>;
  void ReadToc();
  void DropDisc();
  void StopReader();
  void FinishIfEnded();
  void ReaderMain(int32_t from, int32_t to);
  int32_t AudioEnd(int32_t from) const;

  std::string source_;
  std::string drivePath_;
  bool image_ = false;
  Audio& audio_;
  bool open_ = false;
  _CdIo* cdio_ = nullptr;
  cdrom_drive_s* drive_ = nullptr;
  cdrom_paranoia_s* paranoia_ = nullptr;
  std::vector<CdTrack> tracks_;
  TimeFormat format_ = TimeFormat::Msf;

  // User-interface thread only. The reader thread runs only while mode_ is Playing,
  // and then the user-interface thread leaves cdio_, drive_ and paranoia_ alone (no
  // table-of-contents refresh while playing); every change of mode away from Playing
  // joins the reader first.
  CdMode mode_ = CdMode::Stopped;
  int32_t position_ = 0;
  int32_t from_ = 0;
  int32_t to_ = 0;
  std::thread reader_;

  // m_ guards everything below, which the reader thread and the mixer thread (in
  // MixInto) share with the user-interface thread; cv_ wakes the reader when the
  // queue has room or it is told to stop, and the mixer when a sector arrives. No
  // other lock is taken while m_ is held.
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Sector> queue_;
  size_t frontOffset_ = 0;
  int32_t playedSectors_ = 0;
  bool streaming_ = false;
  bool streamEnded_ = false;
  bool readerDone_ = false;
  bool stopReader_ = false;
};

}  // namespace tessal::mci
