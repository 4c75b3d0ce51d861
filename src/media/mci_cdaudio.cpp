#include "media/mci_cdaudio.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "media/mci_errors.h"
#include "media/mci_parser.h"

namespace tessal::mci {

namespace {
constexpr size_t kMaxQueued = 75;       // one second read ahead
constexpr int kParanoiaRetries = 5;

// libcdio's own log handler ends the process on an error (an unreadable image, a
// drive that refuses a command); the device answers with error codes instead.
void QuietLog(cdio_log_level_t, const char*) {}

bool EndsWithCue(const std::string& path) {
  return path.size() >= 4 && Lower(path.substr(path.size() - 4)) == ".cue";
}

using Sector = std::array<uint8_t, kSectorBytes>;

// Paranoia corrects jitter and read errors on real drives; it reads on from its own
// position, so the sector number only tells where a seek must go.
class ParanoiaSource final : public SectorSource {
 public:
  explicit ParanoiaSource(cdrom_paranoia_s* p) : p_(p) {}
  void Seek(int32_t lsn) override { cdio_paranoia_seek(p_, lsn, SEEK_SET); }
  bool Read(int32_t, uint8_t* out) override {
    const int16_t* data = cdio_paranoia_read_limited(p_, nullptr, kParanoiaRetries);
    if (data == nullptr) return false;
    std::memcpy(out, data, kSectorBytes);
    return true;
  }

 private:
  cdrom_paranoia_s* p_;
};

class PlainSource final : public SectorSource {
 public:
  explicit PlainSource(CdIo_t* c) : c_(c) {}
  void Seek(int32_t) override {}
  bool Read(int32_t lsn, uint8_t* out) override {
    return cdio_read_audio_sectors(c_, out, lsn, 1) == DRIVER_OP_SUCCESS;
  }

 private:
  CdIo_t* c_;
};

}  // namespace

// Shared by the user-interface thread, the drive thread and the mixer thread, under m.
struct CdAudio::Shared {
  std::mutex m;
  std::condition_variable cv;
  // The current drive session; a drive thread whose session is not this one is done.
  uint64_t session = 0;
  bool settled = false;     // the session has tried the drive once
  uint32_t openError = 0;   // what that try found when no drive or image is there
  std::vector<CdTrack> tracks;
  uint64_t tocVersion = 0;  // counts the tables of contents published
  bool trayOpen = false;
  // What to read: sectors [from, to) while `reading`; a new playGen starts afresh.
  uint64_t playGen = 0;
  bool reading = false;
  int32_t from = 0;
  int32_t to = 0;
  // The read sectors on their way to the output.
  std::deque<Sector> queue;
  size_t frontOffset = 0;
  int32_t played = 0;
  bool streaming = false;
  bool streamEnded = false;
  bool readerDone = false;
};

namespace {

// How often an idle drive is asked whether its disc changed.
constexpr auto kMediaLook = std::chrono::milliseconds(200);

// The drive's objects, made, used and freed on the drive thread alone.
class Drive {
 public:
  Drive(std::string source, SectorSourceWrap wrap)
      : source_(std::move(source)), wrap_(std::move(wrap)) {}
  ~Drive() {
    DropDisc();
    if (cdio_ != nullptr) cdio_destroy(cdio_);
  }

  // 0, or the error code when there is no drive or image at all.
  uint32_t Open() {
    cdio_log_set_handler(&QuietLog);
    image_ = EndsWithCue(source_);
    if (image_) {
      cdio_ = cdio_open_cue(source_.c_str());
      if (cdio_ == nullptr) return kDeviceNotInstalled;
    } else {
      path_ = source_;
      if (path_.empty()) {
        char** drives = cdio_get_devices(DRIVER_DEVICE);
        if (drives != nullptr && drives[0] != nullptr) path_ = drives[0];
        cdio_free_device_list(drives);
      }
      if (path_.empty()) return kDeviceNotInstalled;
      // A drive without a disc may refuse to open; it is opened again later.
      cdio_ = cdio_open(path_.c_str(), DRIVER_DEVICE);
    }
    if (cdio_ != nullptr) ReadToc();
    return 0;
  }

  // One look at an idle drive: a disc put in or taken out. True when the table changed.
  bool Look() {
    if (image_) return false;
    const size_t before = tracks_.size();
    if (cdio_ == nullptr) {
      cdio_ = cdio_open(path_.c_str(), DRIVER_DEVICE);
      if (cdio_ != nullptr) ReadToc();
    } else if (tracks_.empty() || cdio_get_media_changed(cdio_) == 1) {
      ReadToc();
      return true;
    }
    trayOpen_ = tracks_.empty() && cdio_ != nullptr && mmc_get_tray_status(cdio_) == 1;
    return tracks_.size() != before;
  }

  const std::vector<CdTrack>& Tracks() const { return tracks_; }
  bool TrayOpen() const { return trayOpen_; }
  SectorSource* Source() { return source_reader_.get(); }

 private:
  void DropDisc() {
    source_reader_.reset();
    if (paranoia_ != nullptr) cdio_paranoia_free(paranoia_);
    paranoia_ = nullptr;
    if (drive_ != nullptr) cdio_cddap_close_no_free_cdio(drive_);
    drive_ = nullptr;
    tracks_.clear();
  }

  void ReadToc() {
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
    if (std::none_of(tracks_.begin(), tracks_.end(), [](const CdTrack& k) { return k.audio; }))
      return;
    drive_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
    if (drive_ != nullptr && cdio_cddap_open(drive_) == 0) {
      paranoia_ = cdio_paranoia_init(drive_);
      if (paranoia_ != nullptr)
        cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    }
    if (paranoia_ == nullptr && drive_ != nullptr) {
      cdio_cddap_close_no_free_cdio(drive_);
      drive_ = nullptr;
    }
    std::unique_ptr<SectorSource> s;
    if (paranoia_ != nullptr) {
      s = std::make_unique<ParanoiaSource>(paranoia_);
    } else {
      s = std::make_unique<PlainSource>(cdio_);
    }
    source_reader_ = wrap_ ? wrap_(std::move(s)) : std::move(s);
  }

  std::string source_;
  SectorSourceWrap wrap_;
  std::string path_;
  bool image_ = false;
  bool trayOpen_ = false;
  CdIo_t* cdio_ = nullptr;
  cdrom_drive_s* drive_ = nullptr;
  cdrom_paranoia_s* paranoia_ = nullptr;
  std::vector<CdTrack> tracks_;
  std::unique_ptr<SectorSource> source_reader_;
};

void Publish(CdAudio::Shared& s, const Drive& d) {
  s.tracks = d.Tracks();
  s.trayOpen = d.TrayOpen();
  ++s.tocVersion;
}

// The drive thread of one session: opens the drive, then reads what is asked for and
// looks at the idle drive now and then, until its session is over.
// `opened`: a drive already opened and published by the caller (an image); null for a
// drive this thread opens itself. `served`: the play count when the session began; a play
// asked for since then is read even when it came before this thread first ran (an image
// can be played the moment its open answers).
void DriveMain(std::shared_ptr<CdAudio::Shared> s, uint64_t session, uint64_t served,
               std::unique_ptr<Drive> opened, std::string source, SectorSourceWrap wrap) {
  const bool mine = opened == nullptr;
  if (mine) opened = std::make_unique<Drive>(std::move(source), std::move(wrap));
  Drive& drive = *opened;
  const uint32_t error = mine ? drive.Open() : 0;
  std::unique_lock lk(s->m);
  const auto current = [&] { return s->session == session; };
  if (!current()) return;
  if (mine) {
    s->settled = true;
    s->openError = error;
    Publish(*s, drive);
    s->cv.notify_all();
  }
  if (error != 0) return;
  auto lastLook = std::chrono::steady_clock::now();
  while (current()) {
    s->cv.wait_until(lk, lastLook + kMediaLook,
                     [&] { return !current() || (s->reading && s->playGen != served); });
    if (!current()) break;
    if (s->reading && s->playGen != served) {
      served = s->playGen;
      const int32_t from = s->from, to = s->to;
      const auto asked = [&] { return current() && s->playGen == served; };
      SectorSource* reader = drive.Source();
      lk.unlock();
      if (reader != nullptr) reader->Seek(from);
      lk.lock();
      for (int32_t lsn = from; lsn < to && reader != nullptr; ++lsn) {
        s->cv.wait(lk, [&] { return !asked() || s->queue.size() < kMaxQueued; });
        if (!asked()) break;
        lk.unlock();
        Sector sector;
        if (!reader->Read(lsn, sector.data())) {
          // An unreadable sector is a moment of silence; play goes on after it.
          sector.fill(0);
          reader->Seek(lsn + 1);
        }
        lk.lock();
        if (!asked()) break;
        s->queue.push_back(sector);
        s->cv.notify_all();
      }
      if (asked()) {
        s->readerDone = true;
        s->cv.notify_all();
      }
      lastLook = std::chrono::steady_clock::now();
      continue;
    }
    if (s->reading || std::chrono::steady_clock::now() < lastLook + kMediaLook) continue;
    lk.unlock();
    const bool changed = drive.Look();
    lk.lock();
    lastLook = std::chrono::steady_clock::now();
    if (current() && (changed || drive.TrayOpen() != s->trayOpen)) Publish(*s, drive);
  }
  lk.unlock();
  // The drive's objects are freed here, off the user-interface thread.
}

}  // namespace

CdAudio::CdAudio(std::string source, Audio& audio, SectorSourceWrap wrap)
    : source_(std::move(source)), audio_(audio), wrap_(std::move(wrap)),
      s_(std::make_shared<Shared>()) {}

CdAudio::~CdAudio() {
  Close();
  audio_.SetPcmSource(nullptr);
}

uint32_t CdAudio::Open() {
  if (open_) return kDeviceOpen;
  uint64_t session = 0, playsBefore = 0;
  {
    std::lock_guard lock(s_->m);
    session = ++s_->session;
    playsBefore = s_->playGen;
    s_->settled = false;
    s_->openError = 0;
    s_->tracks.clear();
    s_->trayOpen = false;
    ++s_->tocVersion;
  }
  // An image is a file: read at once, so its table is there when the open answers. A
  // drive may take seconds to spin up: its thread opens it.
  std::unique_ptr<Drive> image;
  if (EndsWithCue(source_)) {
    image = std::make_unique<Drive>(source_, wrap_);
    if (const uint32_t error = image->Open(); error != 0) return error;
    std::lock_guard lock(s_->m);
    s_->settled = true;
    Publish(*s_, *image);
  }
  std::thread(DriveMain, s_, session, playsBefore, std::move(image), source_, wrap_).detach();
  open_ = true;
  format_ = TimeFormat::Msf;
  mode_ = CdMode::Stopped;
  position_ = 0;
  tracks_.clear();
  {
    std::unique_lock lk(s_->m);
    s_->cv.wait_for(lk, kOpenWait, [&] { return s_->settled; });
    if (s_->settled && s_->openError != 0) {
      const uint32_t error = s_->openError;
      ++s_->session;
      open_ = false;
      return error;
    }
  }
  Sync();
  return kOk;
}

void CdAudio::Close() {
  if (!open_) return;
  Stop(false);
  {
    std::lock_guard lock(s_->m);
    ++s_->session;  // its drive thread lets the drive go on its own
    s_->tracks.clear();
    ++s_->tocVersion;
  }
  s_->cv.notify_all();
  tracks_.clear();
  open_ = false;
}

// Takes over a table of contents the drive thread has published since the last look.
void CdAudio::Sync() {
  std::lock_guard lock(s_->m);
  trayOpen_ = s_->trayOpen;
  if (s_->tocVersion == tocSeen_) return;
  tocSeen_ = s_->tocVersion;
  tracks_ = s_->tracks;
  if (mode_ == CdMode::Playing) return;
  position_ = 0;
  for (const CdTrack& k : tracks_) {
    if (k.audio) {
      position_ = k.start;
      break;
    }
  }
}

bool CdAudio::HasDisc() {
  if (!open_) return false;
  if (mode_ == CdMode::Playing) FinishIfEnded();
  // While it plays the table stays as it was: the drive thread is reading.
  if (mode_ != CdMode::Playing) Sync();
  return !tracks_.empty();
}

bool CdAudio::Looked() {
  std::lock_guard lock(s_->m);
  return s_->settled;
}

bool CdAudio::HasAudio() {
  return std::any_of(tracks_.begin(), tracks_.end(), [](const CdTrack& t) { return t.audio; });
}

CdMode CdAudio::Mode() {
  if (!HasDisc()) return trayOpen_ ? CdMode::DoorOpen : CdMode::NotReady;
  if (!HasAudio()) return CdMode::NotReady;
  return mode_;
}

int32_t CdAudio::Position() {
  FinishIfEnded();
  if (mode_ != CdMode::Playing) return position_;
  std::lock_guard lock(s_->m);
  return from_ + s_->played;
}

const CdTrack* CdAudio::TrackAt(int32_t sector) const { return mci::TrackAt(tracks_, sector); }

const CdTrack* CdAudio::TrackNumber(long number) const { return mci::TrackNumber(tracks_, number); }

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
  StopStream();
  audio_.SetPcmSource(this);
  from_ = from;
  to_ = to;
  {
    std::lock_guard lock(s_->m);
    ++s_->playGen;
    s_->reading = true;
    s_->from = from;
    s_->to = to;
    s_->streaming = true;
  }
  s_->cv.notify_all();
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
      std::lock_guard lock(s_->m);
      played = s_->played;
    }
    StopStream();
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
    std::lock_guard lock(s_->m);
    if (!s_->streamEnded) return;
    played = s_->played;
  }
  StopStream();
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

// Tells the drive thread to stop reading; it is not waited for.
void CdAudio::StopStream() {
  {
    std::lock_guard lock(s_->m);
    ++s_->playGen;
    s_->reading = false;
    s_->streaming = false;
    s_->queue.clear();
    s_->frontOffset = 0;
    s_->played = 0;
    s_->streamEnded = false;
    s_->readerDone = false;
  }
  s_->cv.notify_all();
}

void CdAudio::MixInto(int16_t* samples, size_t count) {
  std::lock_guard lock(s_->m);
  Shared& s = *s_;
  size_t i = 0;
  while (s.streaming && i < count) {
    if (s.queue.empty()) {
      if (s.readerDone) {
        s.streamEnded = true;
        s.streaming = false;
      }
      break;  // the reader is behind: silence for now, never a wait here
    }
    const Sector& sector = s.queue.front();
    while (i < count && s.frontOffset < kSectorBytes) {
      const int v = static_cast<int16_t>(sector[s.frontOffset] | (sector[s.frontOffset + 1] << 8));
      samples[i] = static_cast<int16_t>(std::clamp(samples[i] + v, -32768, 32767));
      ++i;
      s.frontOffset += 2;
    }
    if (s.frontOffset >= kSectorBytes) {
      s.queue.pop_front();
      s.frontOffset = 0;
      ++s.played;
      s.cv.notify_all();
    }
  }
}

std::string CdAudio::FormatPosition(int32_t sector) const {
  return mci::FormatPosition(format_, tracks_, sector);
}

std::string CdAudio::FormatLength(int32_t sectors) const {
  return mci::FormatLength(format_, sectors);
}

std::variant<int32_t, uint32_t> CdAudio::ParsePosition(const std::string& text) const {
  return mci::ParsePosition(format_, tracks_, text);
}

}  // namespace tessal::mci
