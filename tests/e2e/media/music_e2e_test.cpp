// The running saver plays the music file of its settings through the sound server:
// a null sink's monitor records it, the tone is found by its frequency, and a key
// that ends the saver ends the sound.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <functional>

#include "core/text/cp932.h"
#include "integration/media/tone.h"
#include "support/e2e.h"

namespace tessal {
namespace {

using namespace e2e;
using test::ReadAll;
using test::Samples;
using test::ToneWindows;

class Recorder {
 public:
  explicit Recorder(const QString& file) : file_(file) {
    p_.setStandardOutputFile(file);
    p_.start("parec", {"-d", "tessal_null.monitor", "--raw", "--format=s16le", "--rate=44100",
                       "--channels=2", "--latency-msec=50"});
    p_.waitForStarted(5000);
  }
  ~Recorder() {
    p_.kill();
    p_.waitForFinished(5000);
  }
  QByteArray Bytes() const { return ReadAll(file_); }

 private:
  QString file_;
  QProcess p_;
};

struct MusicE2e : ::testing::Test {
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "no sound server (scripts/sound.sh)";
  }

  // Runs `tessal /s` with this music file, waits for its tone, ends it with a key and
  // checks the tone stops with it; `whilePlaying` looks at the running saver.
  void HearSaver(const QString& musicFile, double hz,
                 const std::function<void(Child&)>& whilePlaying = nullptr) {
    TessalCopy copy;
    copy.WriteIni(QByteArray::fromStdString(Utf8ToCp932(
        "[Section]\r\n最大のうねり= 30\r\nBGM区分= 2\r\nBGMﾘﾋﾟｰﾄ= 0\r\nBGMﾌｧｲﾙ=" +
        musicFile.toStdString() + "\r\n")));
    Recorder rec(copy.Dir() + "/rec.raw");
    Child saver(copy.Exe(), {"/s"});
    ASSERT_NE(WaitForWindow("Tessal_Main", 30000), 0u) << saver.StdErr().toStdString();

    // The null sink may hold back the first seconds: look for the tone, do not time it.
    QElapsedTimer t;
    t.start();
    int heard = 0;
    while ((heard = ToneWindows(Samples(rec.Bytes()), hz)) < 50 && t.elapsed() < 30000)
      SleepMs(100);
    EXPECT_GE(heard, 50) << "tone of " << hz << " Hz not heard";
    ASSERT_TRUE(saver.Running());
    if (whilePlaying) whilePlaying(saver);

    Xdo({"key", "a"});
    ASSERT_TRUE(saver.WaitForExit(20000)) << "the key did not end the saver";
    const qsizetype ended = rec.Bytes().size();
    // Two more seconds of recording after the end hold no tone.
    while (rec.Bytes().size() < ended + 2 * 44100 * 4 && t.elapsed() < 60000) SleepMs(100);
    const QByteArray after = rec.Bytes();
    ASSERT_GT(after.size(), ended + 44100 * 4);
    EXPECT_LE(ToneWindows(Samples(after, ended + 44100), hz), 2);
    // Nothing of the decoders' or the sound libraries' own on standard error.
    EXPECT_EQ(saver.StdErr().toStdString(), "");
  }
};

TEST_F(MusicE2e, SaverPlaysAnMp3UntilAKeyEndsIt) {
  QTemporaryDir dir;
  const QString wav = dir.path() + "/t.wav";
  const QString mp3 = dir.path() + "/saver tone.mp3";
  int status = -1;
  e2e::Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "3", "sine", "1000", "vol",
              "0.5"}, 20000, &status);
  ASSERT_EQ(status, 0);
  e2e::Run("lame", {"--quiet", wav, mp3}, 20000, &status);
  ASSERT_EQ(status, 0);
  HearSaver(mp3, 1000);
}

TEST_F(MusicE2e, SaverLoopsAWavUntilAKeyEndsIt) {
  QTemporaryDir dir;
  const QString wav = dir.path() + "/loop tone.Wav";
  int status = -1;
  e2e::Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", "-t", "wav", wav, "synth", "0.7", "sine",
              "600", "vol", "0.5"}, 20000, &status);
  ASSERT_EQ(status, 0);
  HearSaver(wav, 600);
}

// Damaged frames in the middle are skipped by the decoder without a word.
TEST_F(MusicE2e, ADamagedMp3PlaysQuietly) {
  QTemporaryDir dir;
  const QString wav = dir.path() + "/t.wav";
  const QString mp3 = dir.path() + "/damaged.mp3";
  int status = -1;
  e2e::Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "4", "sine", "900",
                   "vol", "0.5"}, 20000, &status);
  ASSERT_EQ(status, 0);
  e2e::Run("lame", {"--quiet", wav, mp3}, 20000, &status);
  ASSERT_EQ(status, 0);
  QFile f(mp3);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  QByteArray junk;
  for (int i = 0; i < 1200; ++i) junk.append(i % 4 == 0 ? '\xff' : char(i * 37));
  bytes.insert(bytes.size() / 2, junk);
  f.seek(0);
  f.write(bytes);
  f.close();
  HearSaver(mp3, 900);
}

// The player follows what the file holds: WAV data in a file named .mp3 plays.
TEST_F(MusicE2e, WavDataNamedMp3Plays) {
  QTemporaryDir dir;
  const QString named = dir.path() + "/really a wave.mp3";
  int status = -1;
  e2e::Run("sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", "-t", "wav", named, "synth", "3",
                   "sine", "700", "vol", "0.5"}, 20000, &status);
  ASSERT_EQ(status, 0);
  HearSaver(named, 700);
}

// Resident memory of a process in kB (0 when it cannot be read).
long ResidentKb(qint64 pid) {
  QFile f(QString("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return 0;
}

// An hour of sound streams from the file as it plays: it is heard, and the saver stays
// small (decoded whole it took most of a gigabyte, or failed).
TEST_F(MusicE2e, AnHourLongWavPlaysInLittleMemory) {
  QTemporaryDir dir;
  const QString wav = dir.path() + "/hour.wav";
  int status = -1;
  e2e::Run("sox", {"-n", "-r", "8000", "-c", "1", "-b", "16", wav, "synth", "3600", "sine", "500",
                   "vol", "0.5"}, 60000, &status);
  ASSERT_EQ(status, 0);
  HearSaver(wav, 500, [](Child& saver) {
    const long kb = ResidentKb(saver.Pid());
    EXPECT_GT(kb, 0);
    EXPECT_LT(kb, 100 * 1024) << "resident memory of the saver playing an hour of sound";
  });
}

}  // namespace
}  // namespace tessal
