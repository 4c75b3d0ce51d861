// The saver covers the screen at once whatever the sound server does: one that is
// stopped and never answers, or none at all. It shows as fast as without music, a key
// still ends it, and the server is none the worse.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <signal.h>

#include "core/text/cp932.h"
#include "support/e2e.h"

namespace tessal {
namespace {

using namespace e2e;

// The start-up bound the saver keeps without music is about 100 ms on this display;
// the slack is for a busy machine only (a stalled start took a minute).
constexpr int kShownWithinMs = 1500;

// A sound server of this test's own, so stopping it disturbs nobody else.
class PrivateSoundServer {
 public:
  PrivateSoundServer() {
    socket_ = dir_.path() + "/native";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir_.path());
    env.insert("PULSE_RUNTIME_PATH", dir_.path() + "/pulse");
    QDir().mkpath(dir_.path() + "/pulse");
    server_ = std::make_unique<Child>(
        "pulseaudio",
        QStringList{"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                    "--use-pid-file=no",
                    "--load=module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1",
                    "--load=module-null-sink sink_name=private_null"},
        env);
    for (int i = 0; i < 100 && !Answers(); ++i) SleepMs(50);
  }
  QString Address() const { return "unix:" + socket_; }
  qint64 Pid() const { return server_->Pid(); }
  bool Answers() const {
    int status = -1;
    Run("pactl", {"--server", Address(), "info"}, 5000, &status);
    return status == 0;
  }

 private:
  QTemporaryDir dir_;
  QString socket_;
  std::unique_ptr<Child> server_;
};

struct SoundServerE2e : ::testing::Test {
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    int status = -1;
    e2e::Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", tone_.path() + "/tone.wav", "synth",
                "2", "sine", "800", "vol", "0.3"}, 20000, &status);
    ASSERT_EQ(status, 0);
    e2e::Run("lame", {"--quiet", tone_.path() + "/tone.wav", tone_.path() + "/tone.mp3"}, 20000, &status);
    ASSERT_EQ(status, 0);
  }

  void UseMusic(const QString& file) {
    copy_.WriteIni(QByteArray::fromStdString(Utf8ToCp932(
        "[Section]\r\n最大のうねり= 30\r\nBGM区分= 2\r\nBGMﾘﾋﾟｰﾄ= 0\r\nBGMﾌｧｲﾙ=" +
        file.toStdString() + "\r\n")));
  }

  // Starts `tessal /s` against this sound server; checks the window is shown within the
  // bound and that a key ends the saver. Its standard error is returned.
  QString ShownAtOnceAndEndsOnAKey(const QString& server) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", server);
    env.remove("SDL_AUDIODRIVER");
    QElapsedTimer t;
    t.start();
    Child saver(copy_.Exe(), {"/s"}, env);
    bool shown = false;
    while (!shown && t.elapsed() < 20000) {
      shown = !Xdo({"search", "--onlyvisible", "--name", "^Tessal_Main$"}).trimmed().isEmpty();
      if (!shown) SleepMs(10);
    }
    const qint64 ms = t.elapsed();
    EXPECT_TRUE(shown);
    EXPECT_LT(ms, kShownWithinMs) << "the saver window took " << ms << " ms to show";
    SleepMs(1000);  // the music has been asked for by now
    Xdo({"key", "space"});
    EXPECT_TRUE(saver.WaitForExit(5000)) << "a key did not end the saver";
    EXPECT_EQ(saver.ExitCode(), 0);
    return saver.StdErr();
  }

  QTemporaryDir tone_;
  TessalCopy copy_;
};

TEST_F(SoundServerE2e, AStoppedServerHoldsNeitherTheWindowNorTheEnd) {
  PrivateSoundServer server;
  ASSERT_TRUE(server.Answers());
  for (const char* file : {"tone.mp3", "tone.wav"}) {
    SCOPED_TRACE(file);
    UseMusic(tone_.path() + "/" + file);
    ASSERT_EQ(::kill(pid_t(server.Pid()), SIGSTOP), 0);
    ShownAtOnceAndEndsOnAKey(server.Address());
    ASSERT_EQ(::kill(pid_t(server.Pid()), SIGCONT), 0);
    EXPECT_TRUE(server.Answers()) << "the server did not come back";
  }
}

TEST_F(SoundServerE2e, NoServerRunsSilentAndQuiet) {
  QTemporaryDir none;
  for (const char* file : {"tone.mp3", "tone.wav"}) {
    SCOPED_TRACE(file);
    UseMusic(tone_.path() + "/" + file);
    EXPECT_EQ(ShownAtOnceAndEndsOnAKey("unix:" + none.path() + "/no-server").toStdString(), "");
  }
}

}  // namespace
}  // namespace tessal
