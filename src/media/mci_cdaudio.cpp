#include "media/mci_cdaudio.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "media/mci_errors.h"
#include "media/mci_parser.h"

namespace tessal::mci {

namespace {
constexpr int32_t kLeadIn = 150;        // 2 s before the first sector in absolute times
constexpr size_t kMaxQueued = 75;       // one second read ahead
constexpr int kParanoiaRetries = 5;

// libcdio's own log handler ends the process on an error (an unreadable image, a
// drive that refuses a command); the device answers with error codes instead.
void QuietLog(cdio_log_level_t, const char*) {}

bool EndsWithCue(const std::string& path) {
  return path.size() >= 4 && Lower(path.substr(path.size() - 4)) == ".cue";
}

std::string TwoDigits(long v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02ld", v);
  return b;
}

std::string Msf(int32_t frames) {
  return TwoDigits(frames / (60 * kFramesPerSecond)) + ":" +
         TwoDigits(frames / kFramesPerSecond % 60) + ":" + TwoDigits(frames % kFramesPerSecond);
}

// "a:b:c" fields of at most `maxFields` plain decimal numbers.
bool SplitFields(const std::string& text, size_t maxFields, std::vector<long>& out) {
  out.clear();
  size_t i = 0;
  while (true) {
    size_t j = text.find(':', i);
    std::string f = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (f.empty() || f.size() > 9 || !std::all_of(f.begin(), f.end(), [](char c) {
          return c >= '0' && c <= '9';
        }))
      return false;
    out.push_back(std::stol(f));
    if (out.size() > maxFields) return false;
    if (j == std::string::npos) return true;
    i = j + 1;
  }
}
}  // namespace

CdAudio::CdAudio(std::string source, Audio& audio) : source_(std::move(source)), audio_(audio) {}

CdAudio::~CdAudio() {
  Close();
  audio_.SetPcmSource(nullptr);
}

uint32_t CdAudio::Open() {
  if (open_) return kDeviceOpen;
  cdio_log_set_handler(&QuietLog);
  image_ = EndsWithCue(source_);
  if (image_) {
    cdio_ = cdio_open_cue(source_.c_str());
    if (cdio_ == nullptr) return kDeviceNotInstalled;
  } else {
    drivePath_ = source_;
    if (drivePath_.empty()) {
      char** drives = cdio_get_devices(DRIVER_DEVICE);
      if (drives != nullptr && drives[0] != nullptr) drivePath_ = drives[0];
      cdio_free_device_list(drives);
    }
    if (drivePath_.empty()) return kDeviceNotInstalled;
    // A drive without a disc may refuse to open; it is opened again when asked.
    cdio_ = cdio_open(drivePath_.c_str(), DRIVER_DEVICE);
  }
  open_ = true;
  format_ = TimeFormat::Msf;
  mode_ = CdMode::Stopped;
  if (cdio_ != nullptr) ReadToc();
  return kOk;
}

void CdAudio::Close() {
  if (!open_) return;
  Stop(false);
  DropDisc();
  if (cdio_ != nullptr) cdio_destroy(cdio_);
  cdio_ = nullptr;
  open_ = false;
}

void CdAudio::DropDisc() {
  if (paranoia_ != nullptr) cdio_paranoia_free(paranoia_);
  paranoia_ = nullptr;
  if (drive_ != nullptr) cdio_cddap_close_no_free_cdio(drive_);
  drive_ = nullptr;
  tracks_.clear();
}

void CdAudio::ReadToc() {
  DropDisc();
  const track_t first = cdio_get_first_track_num(cdio_);
  const track_t count = cdio_get_num_tracks(cdio_);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return;
  std::vector<CdTrack> t;
  for (int i = first; i < first + count; ++i) {
    const lsn_t start = cdio_get_track_lsn(cdio_, static_cast<track_t>(i));
    if (start == CDIO_INVALID_LSN) return;
    CdTrack k;
    k.number = i;
    k.start = start;
    k.audio = cdio_get_track_format(cdio_, static_cast<track_t>(i)) == TRACK_FORMAT_AUDIO;
    t.push_back(k);
  }
  const lsn_t leadout = cdio_get_track_lsn(cdio_, CDIO_CDROM_LEADOUT_TRACK);
  if (leadout == CDIO_INVALID_LSN) return;
  for (size_t i = 0; i < t.size(); ++i) t[i].end = i + 1 < t.size() ? t[i + 1].start : leadout;
  tracks_ = std::move(t);
  position_ = 0;
  for (const CdTrack& k : tracks_) {
    if (k.audio) {
      position_ = k.start;
      break;
    }
  }
  if (!HasAudio()) return;
  // Paranoia corrects jitter and read errors on real drives; without it, plain reads.
  drive_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
  if (drive_ != nullptr && cdio_cddap_open(drive_) == 0) {
    paranoia_ = cdio_paranoia_init(drive_);
    if (paranoia_ != nullptr) cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
  }
  if (paranoia_ == nullptr && drive_ != nullptr) {
    cdio_cddap_close_no_free_cdio(drive_);
    drive_ = nullptr;
  }
}

bool CdAudio::HasDisc() {
  if (!open_) return false;
  if (mode_ == CdMode::Playing) FinishIfEnded();
  if (image_ || mode_ != CdMode::Stopped) return !tracks_.empty();
  if (cdio_ == nullptr) {
    cdio_ = cdio_open(drivePath_.c_str(), DRIVER_DEVICE);
    if (cdio_ != nullptr) ReadToc();
  } else if (tracks_.empty() || cdio_get_media_changed(cdio_) == 1) {
    ReadToc();
  }
  return !tracks_.empty();
}

bool CdAudio::HasAudio() {
  return std::any_of(tracks_.begin(), tracks_.end(), [](const CdTrack& t) { return t.audio; });
}

CdMode CdAudio::Mode() {
  if (!HasDisc()) {
    if (!image_ && cdio_ != nullptr && mmc_get_tray_status(cdio_) == 1) return CdMode::DoorOpen;
    return CdMode::NotReady;
  }
  if (!HasAudio()) return CdMode::NotReady;
  return mode_;
}

int32_t CdAudio::Position() {
  FinishIfEnded();
  if (mode_ != CdMode::Playing) return position_;
  std::lock_guard lock(m_);
  return from_ + playedSectors_;
}

const CdTrack* CdAudio::TrackAt(int32_t sector) const {
  for (const CdTrack& t : tracks_) {
    if (sector >= t.start && sector < t.end) return &t;
  }
  if (!tracks_.empty() && sector >= tracks_.back().end) return &tracks_.back();
  return nullptr;
}

const CdTrack* CdAudio::TrackNumber(long number) const {
  for (const CdTrack& t : tracks_) {
    if (t.number == number) return &t;
  }
  return nullptr;
}

int32_t CdAudio::AudioEnd(int32_t from) const {
  int32_t end = from;
  for (const CdTrack& t : tracks_) {
    if (t.end <= from) continue;
    if (!t.audio) break;
    end = t.end;
  }
  return end;
}

uint32_t CdAudio::Play(int32_t from, int32_t to) {
  if (!HasDisc() || !HasAudio()) return kDeviceNotReady;
  const CdTrack* t = TrackAt(from);
  if (t == nullptr || !t->audio || from >= t->end) return kOutOfRange;
  const int32_t end = AudioEnd(from);
  if (to < 0 || to > end) to = end;
  if (to < from) return kOutOfRange;
  if (audio_.RequestMixer() == Audio::State::Failed) return kCannotLoadDriver;
  StopReader();
  audio_.SetPcmSource(this);
  from_ = from;
  to_ = to;
  {
    std::lock_guard lock(m_);
    streaming_ = true;
  }
  reader_ = std::thread(&CdAudio::ReaderMain, this, from, to);
  mode_ = CdMode::Playing;
  return kOk;
}

uint32_t CdAudio::Seek(int32_t to) {
  if (!HasDisc() || !HasAudio()) return kDeviceNotReady;
  Stop(false);
  position_ = to;
  return kOk;
}

void CdAudio::Stop(bool pause) {
  FinishIfEnded();
  if (mode_ == CdMode::Playing) {
    int32_t played;
    {
      std::lock_guard lock(m_);
      played = playedSectors_;
    }
    StopReader();
    position_ = from_ + played;
    mode_ = pause ? CdMode::Paused : CdMode::Stopped;
  } else if (mode_ == CdMode::Paused && !pause) {
    mode_ = CdMode::Stopped;
  }
}

void CdAudio::FinishIfEnded() {
  if (mode_ != CdMode::Playing) return;
  int32_t played;
  {
    std::lock_guard lock(m_);
    if (!streamEnded_) return;
    played = playedSectors_;
  }
  StopReader();
  position_ = from_ + played;
  // Played to the end of the disc's audio: the next plain "play" starts it afresh.
  int32_t lastAudioEnd = 0;
  int32_t firstAudio = -1;
  for (const CdTrack& t : tracks_) {
    if (!t.audio) continue;
    if (firstAudio < 0) firstAudio = t.start;
    lastAudioEnd = t.end;
  }
  if (position_ >= lastAudioEnd && firstAudio >= 0) position_ = firstAudio;
  mode_ = CdMode::Stopped;
}

void CdAudio::StopReader() {
  {
    std::lock_guard lock(m_);
    stopReader_ = true;
    streaming_ = false;
  }
  cv_.notify_all();
  if (reader_.joinable()) reader_.join();
  std::lock_guard lock(m_);
  queue_.clear();
  frontOffset_ = 0;
  playedSectors_ = 0;
  streamEnded_ = false;
  readerDone_ = false;
  stopReader_ = false;
}

void CdAudio::ReaderMain(int32_t from, int32_t to) {
  if (paranoia_ != nullptr) cdio_paranoia_seek(paranoia_, from, SEEK_SET);
  for (int32_t lsn = from; lsn < to; ++lsn) {
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [&] { return stopReader_ || queue_.size() < kMaxQueued; });
      if (stopReader_) return;
    }
    Sector s;
    bool ok = false;
    if (paranoia_ != nullptr) {
      const int16_t* p = cdio_paranoia_read_limited(paranoia_, nullptr, kParanoiaRetries);
      if (p != nullptr) {
        std::memcpy(s.data(), p, kSectorBytes);
        ok = true;
      }
    } else {
      ok = cdio_read_audio_sectors(cdio_, s.data(), lsn, 1) == DRIVER_OP_SUCCESS;
    }
    if (!ok) break;  // an unreadable sector ends play there
    std::lock_guard lock(m_);
    queue_.push_back(s);
    cv_.notify_all();
  }
  std::lock_guard lock(m_);
  readerDone_ = true;
  cv_.notify_all();
}

void CdAudio::MixInto(int16_t* samples, size_t count) {
  std::unique_lock lock(m_);
  size_t i = 0;
  while (streaming_ && i < count) {
    if (queue_.empty()) {
      if (readerDone_) {
        streamEnded_ = true;
        streaming_ = false;
        break;
      }
      // The reader is behind (a drive spinning up): wait a little rather than leave
      // a gap, then give up on this buffer.
      if (!cv_.wait_for(lock, std::chrono::milliseconds(500),
                        [&] { return !queue_.empty() || readerDone_ || !streaming_; }))
        break;
      continue;
    }
    const Sector& s = queue_.front();
    while (i < count && frontOffset_ < kSectorBytes) {
      const int v = static_cast<int16_t>(s[frontOffset_] | (s[frontOffset_ + 1] << 8));
      samples[i] = static_cast<int16_t>(std::clamp(samples[i] + v, -32768, 32767));
      ++i;
      frontOffset_ += 2;
    }
    if (frontOffset_ >= kSectorBytes) {
      queue_.pop_front();
      frontOffset_ = 0;
      ++playedSectors_;
      cv_.notify_all();
    }
  }
}

std::string CdAudio::FormatPosition(int32_t sector) const {
  switch (format_) {
    case TimeFormat::Milliseconds:
      return std::to_string((static_cast<long long>(sector) + kLeadIn) * 1000 / kFramesPerSecond);
    case TimeFormat::Tmsf: {
      const CdTrack* t = TrackAt(sector);
      if (t == nullptr) return "01:00:00:00";
      return TwoDigits(t->number) + ":" + Msf(sector - t->start);
    }
    case TimeFormat::Msf:
    default:
      return Msf(sector + kLeadIn);
  }
}

std::string CdAudio::FormatLength(int32_t sectors) const {
  if (format_ == TimeFormat::Milliseconds)
    return std::to_string(static_cast<long long>(sectors) * 1000 / kFramesPerSecond);
  return Msf(sectors);
}

std::variant<int32_t, uint32_t> CdAudio::ParsePosition(const std::string& text) const {
  if (tracks_.empty()) return kDeviceNotReady;
  const int32_t discEnd = tracks_.back().end;
  std::vector<long> f;
  int32_t sector = 0;
  switch (format_) {
    case TimeFormat::Milliseconds: {
      if (!SplitFields(text, 1, f)) return kBadInteger;
      sector = static_cast<int32_t>(f[0] * kFramesPerSecond / 1000) - kLeadIn;
      break;
    }
    case TimeFormat::Tmsf: {
      if (!SplitFields(text, 4, f)) return kBadInteger;
      f.resize(4, 0);
      if (f[2] >= 60 || f[3] >= kFramesPerSecond || f[1] > 99) return kOutOfRange;
      const CdTrack* t = TrackNumber(f[0]);
      if (t == nullptr) return kOutOfRange;
      sector = t->start + static_cast<int32_t>((f[1] * 60 + f[2]) * kFramesPerSecond + f[3]);
      break;
    }
    case TimeFormat::Msf:
    default: {
      if (!SplitFields(text, 3, f)) return kBadInteger;
      f.resize(3, 0);
      if (f[1] >= 60 || f[2] >= kFramesPerSecond || f[0] > 99) return kOutOfRange;
      sector = static_cast<int32_t>((f[0] * 60 + f[1]) * kFramesPerSecond + f[2]) - kLeadIn;
      break;
    }
  }
  sector = std::max(sector, tracks_.front().start);
  if (sector > discEnd) return kOutOfRange;
  return sector;
}

}  // namespace tessal::mci
