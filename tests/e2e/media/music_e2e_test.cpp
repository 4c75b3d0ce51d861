// The running saver plays the music file of its settings through the sound server:
// a null sink's monitor records it, the tone is found by its frequency, and a key
// that ends the saver ends the sound.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include "core/cp932.h"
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
  // checks the tone stops with it.
  void HearSaver(const QString& musicFile, double hz) {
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

    Xdo({"key", "a"});
    ASSERT_TRUE(saver.WaitForExit(20000)) << "the key did not end the saver";
    const qsizetype ended = rec.Bytes().size();
    // Two more seconds of recording after the end hold no tone.
    while (rec.Bytes().size() < ended + 2 * 44100 * 4 && t.elapsed() < 60000) SleepMs(100);
    const QByteArray after = rec.Bytes();
    ASSERT_GT(after.size(), ended + 44100 * 4);
    EXPECT_LE(ToneWindows(Samples(after, ended + 44100), hz), 2);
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

}  // namespace
}  // namespace tessal
