// The media interpreter on real components: a cue/bin disc image made with sox,
// an MP3 made with lame, a WAV file, and SDL's disk audio driver, which writes
// exactly what was played to a file.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <future>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include "core/music/background_music.h"
#include "media/mci_interpreter.h"
#include "support/e2e.h"
#include "tone.h"

namespace tessal {
namespace {

using test::ReadAll;
using test::SineTone;
using test::WriteWav;
using test::Samples;
using test::ToneWindows;

// Runs a tool to its end; its exit status, or -1. Not through QProcess: that starts
// the child with a vfork-style clone ThreadSanitizer cannot follow, and leaves the
// sanitizer blind to every lock this thread takes afterwards, so a sanitized run of
// these tests would report races that are none.
int RunTool(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool AllZero(const char* p, qsizetype n) {
  return std::all_of(p, p + n, [](char c) { return c == 0; });
}

struct Media : ::testing::Test {
  QTemporaryDir dir{QDir::tempPath() + "/tessal music XXXXXX"};  // a blank in every path
  QString out = dir.path() + "/out.raw";
  std::unique_ptr<MciInterpreter> mci;
  QByteArray tracks[3];

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Read when the audio output opens, which is after this.
    setenv("SDL_DISKAUDIOFILE", out.toLocal8Bit().constData(), 1);
    // 23 ms for each 46 ms of sound: twice real time. The disc is read a second ahead of
    // the output, and at the driver's fastest (2 ms) that second lasts 43 ms, less than a
    // loaded machine may leave a thread waiting: the gap that makes is a real underrun.
    }

  // `reader`: stands in front of the disc image's sector reads.
  void MakeDisc(mci::SectorSourceWrap reader = {}) {
    const double seconds[3] = {1.0, 0.8, 1.2};  // 75, 60 and 90 sectors
    const int hz[3] = {440, 660, 880};
    QByteArray bin;
    for (int i = 0; i < 3; ++i) {
      tracks[i] = SineTone(seconds[i], hz[i]);
      ASSERT_EQ(tracks[i].size(), static_cast<qsizetype>(seconds[i] * 75 + 0.5) * 2352);
      bin += tracks[i];
    }
    QFile b(dir.path() + "/disc.bin");
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(bin);
    b.close();
    QFile cue(dir.path() + "/disc.cue");
    ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
    cue.write("FILE \"disc.bin\" BINARY\n"
              "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"
              "  TRACK 03 AUDIO\n    INDEX 01 00:01:60\n");
    cue.close();
    mci = std::make_unique<MciInterpreter>(
        MciOptions{(dir.path() + "/disc.cue").toStdString(), true}, std::move(reader));
  }

  std::string Ask(const std::string& command, uint32_t* code = nullptr) {
    char reply[512];
    const uint32_t c = mci->mciSendStringA(command, reply, sizeof reply, 0);
    if (code != nullptr) *code = c;
    return reply;
  }
  uint32_t Send(const std::string& command) { return mci->mciSendStringA(command, nullptr, 0, 0); }

  // Polls the mode until it reads `mode`; false after `ms`.
  bool WaitForMode(const std::string& alias, const std::string& mode, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      if (Ask("status " + alias + " mode") == mode) return true;
      e2e::SleepMs(10);
    }
    return false;
  }
  // Ends the audio output, so the whole recording is on disk.
  QByteArray Recording() {
    mci.reset();
    return ReadAll(out);
  }
};

TEST_F(Media, DiscTableOfContentsInTmsfAndMsf) {
  MakeDisc();
  EXPECT_EQ(Send("open cdaudio"), 0u);
  EXPECT_EQ(Send("open cdaudio"), 265u);
  EXPECT_EQ(Ask("status cdaudio number of tracks"), "3");
  EXPECT_EQ(Ask("status cdaudio mode"), "stopped");
  EXPECT_EQ(Ask("status cdaudio current track"), "1");
  EXPECT_EQ(Ask("status cdaudio position track 2"), "00:03:00");  // msf counts the lead-in
  EXPECT_EQ(Send("set cdaudio time format tmsf"), 0u);
  EXPECT_EQ(Ask("status cdaudio time format"), "tmsf");
  EXPECT_EQ(Ask("status cdaudio position track 1"), "01:00:00:00");
  EXPECT_EQ(Ask("status cdaudio position track 3"), "03:00:00:00");
  EXPECT_EQ(Ask("status cdaudio length track 3"), "00:01:15");
  EXPECT_EQ(Ask("STATUS CDAUDIO POSITION"), "01:00:00:00");
  uint32_t code = 0;
  EXPECT_EQ(Ask("status cdaudio position track 4", &code), "");
  EXPECT_EQ(code, 282u);
  EXPECT_EQ(Send("play cdaudio from Error:282"), 270u);
  EXPECT_EQ(Send("play cdaudio from 04:00:00:00"), 282u);
  EXPECT_EQ(Send("status cdaudio volume"), 259u);
  EXPECT_EQ(Send("set cdaudio time format frames"), 293u);

  char small[3];
  EXPECT_EQ(mci->mciSendStringA("status cdaudio position track 2", small, sizeof small, 0), 0u);
  EXPECT_STREQ(small, "02");
  EXPECT_EQ(Send("close cdaudio"), 0u);
  EXPECT_EQ(Send("status cdaudio mode"), 257u);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio opened though nothing played";
}

TEST_F(Media, DataDiscIsNotReady) {
  QFile b(dir.path() + "/data.bin");
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  b.write(QByteArray(300 * 2352, '\0'));
  b.close();
  QFile cue(dir.path() + "/data.cue");
  ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
  cue.write("FILE \"data.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
  cue.close();
  mci = std::make_unique<MciInterpreter>(MciOptions{(dir.path() + "/data.cue").toStdString(), true});
  ASSERT_EQ(Send("open cdaudio"), 0u);
  EXPECT_EQ(Ask("status cdaudio number of tracks"), "1");
  EXPECT_EQ(Ask("status cdaudio type track 1"), "other");
  EXPECT_EQ(Ask("status cdaudio mode"), "not ready");
  EXPECT_EQ(Send("status cdaudio current track"), 276u);
  EXPECT_EQ(Send("play cdaudio"), 276u);
}

TEST_F(Media, PlayFromTrackTwoGivesExactlyItsSamplesToTheEnd) {
  MakeDisc();
  Send("open cdaudio");
  Send("set cdaudio time format tmsf");
  ASSERT_EQ(Send("play cdaudio from " + Ask("status cdaudio position track 2")), 0u);
  EXPECT_NE(Ask("status cdaudio mode"), "not ready");
  ASSERT_TRUE(WaitForMode("cdaudio", "stopped"));
  // Played to the end of the disc: a plain play starts from its beginning again.
  EXPECT_EQ(Ask("status cdaudio current track"), "1");
  const QByteArray rec = Recording();
  const QByteArray played = tracks[1] + tracks[2];
  const qsizetype at = rec.indexOf(played);
  ASSERT_GE(at, 0) << "recording of " << rec.size() << " bytes lacks tracks 2 and 3";
  EXPECT_TRUE(AllZero(rec.constData(), at));
  EXPECT_TRUE(AllZero(rec.constData() + at + played.size(), rec.size() - at - played.size()));
}

// A disc with a damaged stretch: the reads of those sectors fail.
class DamagedStretch final : public mci::SectorSource {
 public:
  DamagedStretch(std::unique_ptr<mci::SectorSource> disc, int32_t from, int32_t to)
      : disc_(std::move(disc)), from_(from), to_(to) {}
  void Seek(int32_t lsn) override { disc_->Seek(lsn); }
  bool Read(int32_t lsn, uint8_t* out) override {
    if (lsn >= from_ && lsn < to_) return false;
    return disc_->Read(lsn, out);
  }

 private:
  std::unique_ptr<mci::SectorSource> disc_;
  int32_t from_, to_;
};

// Sectors that cannot be read are silence, and play goes on past them to the end.
TEST_F(Media, AnUnreadableStretchIsSilenceAndPlayGoesOnPastIt) {
  // Track 2 is sectors 75 to 135; 95 to 115 cannot be read.
  MakeDisc([](std::unique_ptr<mci::SectorSource> disc) {
    return std::make_unique<DamagedStretch>(std::move(disc), 95, 115);
  });
  Send("open cdaudio");
  Send("set cdaudio time format tmsf");
  ASSERT_EQ(Send("play cdaudio from 02:00:00:00"), 0u);
  ASSERT_TRUE(WaitForMode("cdaudio", "stopped"));
  const QByteArray rec = Recording();
  const qsizetype sector = 2352;
  const QByteArray before = tracks[1].left(20 * sector);
  const QByteArray after = tracks[1].mid(40 * sector) + tracks[2];
  const qsizetype at = rec.indexOf(before);
  ASSERT_GE(at, 0) << "the start of track 2 was not played";
  EXPECT_TRUE(AllZero(rec.constData() + at + before.size(), 20 * sector)) << "the stretch is not silent";
  EXPECT_EQ(rec.indexOf(after), at + before.size() + 20 * sector) << "play did not go on after it";
}

// A drive that hangs in a read from a given sector on, until let go.
class HangingDrive final : public mci::SectorSource {
 public:
  HangingDrive(std::unique_ptr<mci::SectorSource> disc, int32_t from, std::shared_future<void> go)
      : disc_(std::move(disc)), from_(from), go_(std::move(go)) {}
  void Seek(int32_t lsn) override { disc_->Seek(lsn); }
  bool Read(int32_t lsn, uint8_t* out) override {
    if (lsn >= from_) go_.wait();
    return disc_->Read(lsn, out);
  }

 private:
  std::unique_ptr<mci::SectorSource> disc_;
  int32_t from_;
  std::shared_future<void> go_;
};

// A drive stuck in a read holds no command and no other sound: the commands answer at
// once, and the sound file's state is asked while the output runs dry of disc audio.
TEST_F(Media, AHangingDriveHoldsNoCommand) {
  std::promise<void> letGo;
  const std::shared_future<void> go = letGo.get_future().share();
  MakeDisc([go](std::unique_ptr<mci::SectorSource> disc) {
    return std::make_unique<HangingDrive>(std::move(disc), 30, go);
  });
  const QString wav = dir.path() + "/tone.wav";
  const QString mp3 = dir.path() + "/tone.mp3";
  ASSERT_TRUE(WriteWav(wav, SineTone(2, 1000)));
  ASSERT_EQ(RunTool({"lame", "--quiet", wav.toStdString(), mp3.toStdString()}), 0);
  ASSERT_EQ(Send("open cdaudio"), 0u);
  ASSERT_EQ(Send("open \"" + mp3.toStdString() + "\" type MPEGVideo Alias MP3Play"), 0u);
  ASSERT_EQ(Send("play MP3Play"), 0u);
  ASSERT_EQ(Send("play cdaudio"), 0u);
  e2e::SleepMs(1000);  // the 30 readable sectors are played; the drive hangs
  QElapsedTimer t;
  for (const char* command : {"status MP3Play position", "status cdaudio mode", "stop cdaudio",
                              "play cdaudio from 00:02:00", "pause MP3Play", "close cdaudio"}) {
    t.restart();
    Ask(command);
    EXPECT_LT(t.elapsed(), 300) << command << " waited for the drive";
  }
  letGo.set_value();
}

TEST_F(Media, PlayARangeStopsAtItsEnd) {
  MakeDisc();
  Send("open cdaudio");
  Send("set cdaudio time format tmsf");
  ASSERT_EQ(Send("play cdaudio from 2 to 3"), 0u);
  ASSERT_TRUE(WaitForMode("cdaudio", "stopped"));
  EXPECT_EQ(Ask("status cdaudio position"), "03:00:00:00");
  const QByteArray rec = Recording();
  const qsizetype at = rec.indexOf(tracks[1]);
  ASSERT_GE(at, 0);
  EXPECT_TRUE(AllZero(rec.constData(), at));
  EXPECT_TRUE(AllZero(rec.constData() + at + tracks[1].size(), rec.size() - at - tracks[1].size()));
}

// An image's open answers at once: a play sent straight after it, before the drive thread
// has first run, is still read and ends.
TEST_F(Media, PlayRightAfterTheOpenIsRead) {
  MakeDisc();
  for (int i = 0; i < 10; ++i) {  // a reopen is a new drive thread each time
    ASSERT_EQ(Send("open cdaudio"), 0u);
    ASSERT_EQ(Send("play cdaudio from 00:03:00 to 00:03:05"), 0u);
    ASSERT_TRUE(WaitForMode("cdaudio", "stopped", 5000)) << "round " << i;
    ASSERT_EQ(Send("close cdaudio"), 0u);
  }
}

TEST_F(Media, StopHoldsThePositionAndPlayGoesOnFromIt) {
  MakeDisc();
  Send("open cdaudio");
  Send("set cdaudio time format tmsf");
  ASSERT_EQ(Send("play cdaudio from 3"), 0u);
  EXPECT_EQ(Ask("status cdaudio current track"), "3");
  EXPECT_EQ(Send("stop cdaudio"), 0u);
  EXPECT_EQ(Ask("status cdaudio mode"), "stopped");
  EXPECT_EQ(Ask("status cdaudio current track"), "3");
  ASSERT_EQ(Send("play cdaudio"), 0u);
  ASSERT_TRUE(WaitForMode("cdaudio", "stopped"));
  // Track 3 arrives whole across the stop: no sector lost or repeated.
  const std::vector<int16_t> rec = Samples(Recording());
  EXPECT_GT(ToneWindows(rec, 880), 110);
  EXPECT_EQ(ToneWindows(rec, 440) + ToneWindows(rec, 660), 0);
}

// Sound reaches the recording as the output plays: waits until `hz` is in it.
bool WaitForTone(const QString& out, double hz, int windows = 5) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 30000) {
    if (ToneWindows(Samples(ReadAll(out)), hz) >= windows) return true;
    e2e::SleepMs(20);
  }
  return false;
}

// Commands that restart or end the reader while the mixer is being fed from it.
TEST_F(Media, PauseJumpAndCloseWhilePlayingLeaveSilence) {
  MakeDisc();
  Send("open cdaudio");
  Send("set cdaudio time format tmsf");
  ASSERT_EQ(Send("play cdaudio"), 0u);
  ASSERT_TRUE(WaitForTone(out, 440));
  EXPECT_EQ(Send("pause cdaudio"), 0u);
  EXPECT_EQ(Ask("status cdaudio mode"), "paused");
  ASSERT_EQ(Send("play cdaudio"), 0u);
  ASSERT_EQ(Send("play cdaudio from 3"), 0u);
  EXPECT_EQ(Ask("status cdaudio current track"), "3");
  ASSERT_TRUE(WaitForTone(out, 880));
  ASSERT_EQ(Send("close cdaudio"), 0u);
  EXPECT_EQ(Send("status cdaudio mode"), 257u);
  const qsizetype closedAt = ReadAll(out).size() + 64 * 1024;  // what was already on its way
  QElapsedTimer t;
  t.start();
  while (ReadAll(out).size() < closedAt + 200 * 1024 && t.elapsed() < 30000) e2e::SleepMs(20);
  const QByteArray rec = Recording();
  ASSERT_GE(rec.size(), closedAt + 200 * 1024);
  EXPECT_TRUE(AllZero(rec.constData() + closedAt, rec.size() - closedAt));
}

// The interpreter ends with the disc, a sound file and a wave sound all playing: every
// thread is gone and the audio output closed when it has.
TEST_F(Media, EndingWhileEverythingPlaysClosesTheOutput) {
  setenv("SDL_DISKAUDIODELAY", "23", 1);
  const QString wav = dir.path() + "/tone.wav";
  const QString mp3 = dir.path() + "/tone.mp3";
  ASSERT_TRUE(WriteWav(wav, SineTone(2, 1000)));
  ASSERT_EQ(RunTool({"lame", "--quiet", wav.toStdString(), mp3.toStdString()}), 0);
  const QString loop = dir.path() + "/loop.wav";
  ASSERT_TRUE(WriteWav(loop, SineTone(0.25, 500)));
  MakeDisc();
  ASSERT_EQ(Send("open cdaudio"), 0u);
  ASSERT_EQ(Send("play cdaudio"), 0u);
  ASSERT_EQ(Send("open \"" + mp3.toStdString() + "\" type MPEGVideo Alias MP3Play"), 0u);
  ASSERT_EQ(Send("play MP3Play"), 0u);
  ASSERT_TRUE(mci->PlaySoundA(loop.toLocal8Bit().constData(), 0, kSndAsync | kSndLoop));
  const qsizetype started = ReadAll(out).size();
  QElapsedTimer t;
  t.start();
  while (ReadAll(out).size() < started + 64 * 1024 && t.elapsed() < 30000) e2e::SleepMs(20);
  EXPECT_EQ(Ask("status cdaudio mode"), "playing");
  // The file's state, asked while the mixer thread decodes it.
  EXPECT_NEAR(std::stod(Ask("status MP3Play length")), 2000, 100);
  EXPECT_GT(std::stol(Ask("status MP3Play position")), 0);
  EXPECT_EQ(Send("pause MP3Play"), 0u);
  EXPECT_EQ(Ask("status MP3Play mode"), "paused");
  EXPECT_EQ(Send("play MP3Play"), 0u);
  EXPECT_EQ(Ask("status MP3Play mode"), "playing");
  const QByteArray rec = Recording();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  ASSERT_GE(rec.size(), started + 64 * 1024);
  EXPECT_FALSE(AllZero(rec.constData() + started, 64 * 1024));
  EXPECT_EQ(ReadAll(out).size(), rec.size()) << "written to after the end";
}

int Occurrences(const QByteArray& haystack, const QByteArray& needle) {
  int n = 0;
  for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size()))
    ++n;
  return n;
}

// The CD player's watcher ticking on the disc image, as the saver's 200 ms timer does.
TEST_F(Media, CdWatcherPlaysTheWholeDiscAgainAndAgain) {
  MakeDisc();
  SettingsRecord settings;
  TessalBgm bgm(settings, *mci);
  bgm.CdOpen();
  QElapsedTimer t;
  t.start();
  const QByteArray disc = tracks[0] + tracks[1] + tracks[2];
  while (Occurrences(ReadAll(out), disc) < 2 && t.elapsed() < 30000) {
    bgm.CdMonitor();
    ASSERT_EQ(bgm.CdMonitorOn, -1);
    e2e::SleepMs(20);
  }
  bgm.CdStop();
  EXPECT_GE(Occurrences(Recording(), disc), 2);
}

TEST_F(Media, CdWatcherKeepsTheRepeatTrackAndArrowsJumpOnlyTillTheNextTick) {
  MakeDisc();
  SettingsRecord settings;
  settings.BgmRepeat = 2;
  TessalBgm bgm(settings, *mci);
  bgm.CdOpen();
  QElapsedTimer t;
  t.start();
  while (Occurrences(ReadAll(out), tracks[1]) < 3 && t.elapsed() < 30000) {
    bgm.CdMonitor();
    e2e::SleepMs(20);
  }
  bgm.CdPlayNext();
  EXPECT_EQ(Ask("status cdaudio current track"), "3");
  bgm.CdMonitor();
  EXPECT_EQ(Ask("status cdaudio current track"), "2");
  bgm.CdStop();
  const QByteArray rec = Recording();
  EXPECT_GE(Occurrences(rec, tracks[1]), 3);
  EXPECT_EQ(ToneWindows(Samples(rec), 440), 0) << "track 1 was played";
  // Track 3 only ever starts before the next tick cuts it short.
  EXPECT_EQ(Occurrences(rec, tracks[2]), 0);
}

TEST_F(Media, Mp3PlaysToItsEndAndRestartsFromZero) {
  const QString wav = dir.path() + "/tone.wav";
  const QString mp3 = dir.path() + "/my tone.mp3";
  ASSERT_TRUE(WriteWav(wav, SineTone(0.5, 1000)));
  ASSERT_EQ(RunTool({"lame", "--quiet", wav.toStdString(), mp3.toStdString()}), 0);
  mci = std::make_unique<MciInterpreter>();
  const std::string open = "open \"" + mp3.toStdString() + "\" type MPEGVideo Alias MP3Play";
  ASSERT_EQ(Send(open), 0u);
  EXPECT_EQ(Send(open), 289u);
  EXPECT_EQ(Ask("status MP3Play mode"), "stopped");
  ASSERT_EQ(Send("play MP3Play"), 0u);
  EXPECT_EQ(Ask("status MP3Play mode"), "playing");
  ASSERT_TRUE(WaitForMode("MP3Play", "stopped"));
  EXPECT_EQ(Send("stop MP3Play"), 0u);
  ASSERT_EQ(Send("play MP3Play from 0"), 0u);
  EXPECT_EQ(Ask("status MP3Play mode"), "playing");
  ASSERT_TRUE(WaitForMode("MP3Play", "stopped"));
  EXPECT_EQ(Send("close MP3Play"), 0u);
  EXPECT_EQ(Send("status MP3Play mode"), 263u);
  const int windows = ToneWindows(Samples(Recording()), 1000);
  EXPECT_GE(windows, 2 * 45) << "two plays of 50 windows each";
  EXPECT_LE(windows, 2 * 52);
}

TEST_F(Media, Mp3ThatIsNoSoundFileFailsToOpen) {
  mci = std::make_unique<MciInterpreter>();
  const QString junk = dir.path() + "/junk.mp3";
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4000, 'x'));
  f.close();
  EXPECT_EQ(Send("open \"" + junk.toStdString() + "\" type MPEGVideo Alias MP3Play"), 296u);
  EXPECT_EQ(Send("play MP3Play"), 263u);
}

// The decoder follows what a file holds, and each player keeps to its kind: the sound
// file device plays WAV data named .mp3; the wave sound plays only WAV data, whatever
// the name says.
TEST_F(Media, FilesPlayByWhatTheyHoldAndEachPlayerKeepsToItsKind) {
  const QString wav = dir.path() + "/t.wav";
  ASSERT_TRUE(WriteWav(wav, SineTone(0.5, 1000)));
  const QString wavNamedMp3 = dir.path() + "/wave data.mp3";
  const QString mp3NamedWav = dir.path() + "/mpeg data.wav";
  ASSERT_TRUE(QFile::copy(wav, wavNamedMp3));
  ASSERT_EQ(RunTool({"lame", "--quiet", wav.toStdString(), mp3NamedWav.toStdString()}), 0);
  mci = std::make_unique<MciInterpreter>();
  EXPECT_FALSE(mci->PlaySoundA(mp3NamedWav.toLocal8Bit().constData(), 0, kSndAsync | kSndLoop));
  ASSERT_EQ(Send("open \"" + wavNamedMp3.toStdString() + "\" type MPEGVideo Alias MP3Play"), 0u);
  EXPECT_NEAR(std::stod(Ask("status MP3Play length")), 500, 30);
  ASSERT_EQ(Send("play MP3Play"), 0u);
  ASSERT_TRUE(WaitForMode("MP3Play", "stopped"));
  EXPECT_GE(ToneWindows(Samples(Recording()), 1000), 45) << "the WAV data named .mp3 was not heard";
}

TEST_F(Media, WaveSoundThatIsAFifoIsRefusedAtOnce) {
  mci = std::make_unique<MciInterpreter>();
  const std::string fifo = (dir.path() + "/pipe.wav").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto play = std::async(std::launch::async,
                         [&] { return mci->PlaySoundA(fifo.c_str(), 0, kSndAsync | kSndLoop); });
  if (play.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets the stuck reader go
    ADD_FAILURE() << "the FIFO held PlaySoundA";
  }
  EXPECT_FALSE(play.get());
}

TEST_F(Media, WavLoopsUntilToldToStop) {
  const QString wav = dir.path() + "/loop.wav";
  ASSERT_TRUE(WriteWav(wav, SineTone(0.25, 500)));
  mci = std::make_unique<MciInterpreter>();
  EXPECT_GE(mci->waveOutGetNumDevs(), 1u);
  ASSERT_TRUE(mci->PlaySoundA(wav.toLocal8Bit().constData(), 0, kSndAsync | kSndLoop));
  // Four times the file's 25 windows: it has looped.
  QElapsedTimer t;
  t.start();
  while (ToneWindows(Samples(ReadAll(out)), 500) < 100 && t.elapsed() < 30000) e2e::SleepMs(20);
  ASSERT_GE(ToneWindows(Samples(ReadAll(out)), 500), 100);
  ASSERT_TRUE(mci->PlaySoundA(nullptr, 0, 0));
  const qsizetype stoppedAt = ReadAll(out).size() + 64 * 1024;  // what was already on its way
  while (ReadAll(out).size() < stoppedAt + 200 * 1024 && t.elapsed() < 30000) e2e::SleepMs(20);
  const QByteArray rec = Recording();
  ASSERT_GE(rec.size(), stoppedAt + 200 * 1024);
  EXPECT_TRUE(AllZero(rec.constData() + stoppedAt, rec.size() - stoppedAt));
}

}  // namespace
}  // namespace tessal
