// The music never holds the saver: a file on a file system that does not answer, WAV
// headers no player can use, signals while music plays, and a window another client
// unmaps. Sound goes to SDL's disk driver, so the music is really decoded without a
// sound server.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/text/cp932.h"
#include "support/e2e.h"
#include "support/hanging_mount.h"
#include "support/xcb_client.h"

namespace tessal {
namespace {

using namespace e2e;

bool WaitFor(const std::function<bool()>& condition, int ms) {
  QElapsedTimer t;
  t.start();
  do {
    if (condition()) return true;
    SleepMs(20);
  } while (t.elapsed() < ms);
  return condition();
}

QByteArray Ini(const QString& musicFile) {
  return QByteArray::fromStdString(Utf8ToCp932(
      "[Section]\r\n最大のうねり= 30\r\nBGM区分= 2\r\nBGMﾘﾋﾟｰﾄ= 0\r\nBGMﾌｧｲﾙ=" +
      musicFile.toStdString() + "\r\n"));
}

// Sound into a file instead of a sound server.
QProcessEnvironment DiskAudio(const QString& file) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("SDL_AUDIODRIVER", "disk");
  env.insert("SDL_DISKAUDIOFILE", file);
  return env;
}

void PutLe(QByteArray& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A WAV file of this header and `dataBytes` bytes of a square wave.
QByteArray Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
               uint16_t bits, qsizetype dataBytes) {
  QByteArray b("RIFF");
  PutLe(b, static_cast<uint32_t>(36 + dataBytes), 4);
  b.append("WAVEfmt ");
  PutLe(b, 16, 4);
  PutLe(b, tag, 2);
  PutLe(b, channels, 2);
  PutLe(b, rate, 4);
  PutLe(b, rate * blockAlign, 4);
  PutLe(b, blockAlign, 2);
  PutLe(b, bits, 2);
  b.append("data");
  PutLe(b, static_cast<uint32_t>(dataBytes), 4);
  for (qsizetype i = 0; i < dataBytes; ++i) b.append((i / 64) % 2 ? '\x30' : '\xd0');
  return b;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString MakeMp3(const QString& dir) {
  const QString wav = dir + "/tone.wav", mp3 = dir + "/tone.mp3";
  int status = -1;
  Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "20", "sine", "700",
              "vol", "0.5"}, 20000, &status);
  if (status != 0) return {};
  Run("lame", {"--quiet", wav, mp3}, 30000, &status);
  return status == 0 ? mp3 : QString();
}

// The window's map state; 255 once it is gone from the server (destroyed, or its
// client's connection closed).
uint8_t MapState(XClient& x, uint32_t window) {
  xcb_get_window_attributes_reply_t* r = xcb_get_window_attributes_reply(
      x.C(), xcb_get_window_attributes(x.C(), window), nullptr);
  const uint8_t state = r ? r->map_state : 255;
  free(r);
  return state;
}

bool WindowGone(XClient& x, uint32_t window) { return MapState(x, window) == 255; }

// A key goes to the saver once it holds the keyboard.
bool SaverHoldsKeyboard(XClient& x) {
  return WaitFor([&] { return x.TryGrabKeyboard() == XCB_GRAB_STATUS_ALREADY_GRABBED; }, 10000);
}

struct MusicHoldsNothing : ::testing::Test {
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
  }
  QTemporaryDir dir;
};

// Whether the file system hangs at its stat, its open, its first read or a read after
// the header, the saver shows, a key takes its window away at once and the next start
// runs; once the file system answers, the process ends with status 0. (A thread inside
// an unanswered FUSE request cannot be killed: the process itself ends only then.)
TEST_F(MusicHoldsNothing, AFileSystemThatDoesNotAnswerNeverHoldsTheSaver) {
  if (!FuseUsable()) GTEST_SKIP() << "no FUSE (/dev/fuse, python3-fusepy)";
  const QString mp3 = MakeMp3(dir.path());
  ASSERT_FALSE(mp3.isEmpty());
  const QString wav = dir.path() + "/tone.wav";
  struct Case {
    const char* hang;
    const char* name;
    const QString& content;
  } const cases[] = {{"stat", "music.mp3", mp3}, {"open", "music.wav", wav},
                     {"read", "music.mp3", mp3}, {"read", "music.wav", wav},
                     {"later", "music.mp3", mp3}, {"later", "music.wav", wav}};
  XClient x;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hang) + " " + c.name);
    HangingMount fs(c.content, c.name, c.hang);
    ASSERT_TRUE(fs.Mounted());
    TessalCopy copy;
    copy.WriteIni(Ini(fs.Path()));
    Child saver(copy.Exe(), {"/s"}, DiskAudio(copy.Dir() + "/sound.raw"));
    const unsigned long window = WaitForWindow("Tessal_Main", 30000);
    ASSERT_NE(window, 0u) << "the saver never showed";
    ASSERT_TRUE(WaitFor([&] { return fs.Reached(); }, 20000)) << "the music never reached the file";
    EXPECT_TRUE(SaverHoldsKeyboard(x));
    Xdo({"key", "a"});
    EXPECT_TRUE(WaitFor([&] { return WindowGone(x, static_cast<uint32_t>(window)); }, 5000))
        << "a key did not take the saver away";
    // The next start is not turned away while the file system still hangs.
    {
      TessalCopy next;
      next.WriteIni(Ini(""));
      Child again(next.Exe(), {"/s"}, DiskAudio(next.Dir() + "/sound.raw"));
      EXPECT_NE(WaitForWindow("Tessal_Main", 30000), 0u) << "the next start was turned away";
      EXPECT_TRUE(SaverHoldsKeyboard(x));
      Xdo({"key", "a"});
      EXPECT_TRUE(again.WaitForExit(20000));
    }
    fs.Release();
    ASSERT_TRUE(saver.WaitForExit(20000));
    EXPECT_EQ(saver.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saver.ExitCode(), 0) << saver.StdErr().toStdString();
  }
}

TEST_F(MusicHoldsNothing, TheDialogOpensWithAFileOnAFileSystemThatDoesNotAnswer) {
  if (!FuseUsable()) GTEST_SKIP() << "no FUSE (/dev/fuse, python3-fusepy)";
  const QString wav = dir.path() + "/tone.wav";
  ASSERT_TRUE(WriteFile(wav, Wav(1, 2, 44100, 4, 16, 44100 * 4)));
  for (const char* hang : {"stat", "open"}) {
    SCOPED_TRACE(hang);
    HangingMount fs(wav, "music.wav", hang);
    ASSERT_TRUE(fs.Mounted());
    TessalCopy copy;
    copy.WriteIni(Ini(fs.Path()));
    Child dialog(copy.Exe(), {"/c"});
    EXPECT_NE(WaitForWindow("Tessalの設定", 30000), 0u) << "the dialog never opened";
    EXPECT_TRUE(WaitFor([&] { return fs.Reached(); }, 20000)) << "the file was never looked at";
    fs.Release();
  }
}

// Headers that once crashed the decoder or took gigabytes: the saver runs silent and
// a key ends it within 100 ms. A good header beside them shows the decoder really runs.
TEST_F(MusicHoldsNothing, ImpossibleWavHeadersLeaveTheSaverSilentAndQuick) {
  constexpr qsizetype kOver2Mb = 3 << 20, kUnder2Mb = 1 << 20;
  struct Case {
    const char* what;
    QByteArray wav;
    bool plays;
  } const cases[] = {
      {"good, under 2 MB", Wav(1, 2, 44100, 4, 16, kUnder2Mb), true},
      {"good, over 2 MB", Wav(1, 1, 22050, 2, 16, kOver2Mb), true},
      {"0 channels, over 2 MB", Wav(1, 0, 44100, 0, 16, kOver2Mb), false},
      {"0 channels, under 2 MB", Wav(1, 0, 44100, 0, 16, kUnder2Mb), false},
      {"1 Hz, under 2 MB", Wav(1, 2, 1, 4, 16, kUnder2Mb), false},
      {"1 Hz, over 2 MB", Wav(1, 2, 1, 4, 16, kOver2Mb), false},
      {"2 Hz", Wav(1, 1, 2, 2, 16, 64 << 10), false},
      {"100 Hz", Wav(1, 1, 100, 2, 16, kUnder2Mb), false},
      {"block align 0, under 2 MB", Wav(1, 2, 44100, 0, 16, kUnder2Mb), false},
      {"block align 0, over 2 MB", Wav(1, 2, 44100, 0, 16, kOver2Mb), false},
      {"9 channels", Wav(1, 9, 44100, 18, 16, kUnder2Mb), false},
      {"unknown format tag", Wav(0x1234, 2, 44100, 4, 16, kUnder2Mb), false},
  };
  XClient x;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = dir.path() + "/music.wav", sound = dir.path() + "/sound.raw";
    ASSERT_TRUE(WriteFile(file, c.wav));
    QFile::remove(sound);
    TessalCopy copy;
    copy.WriteIni(Ini(file));
    Child saver(copy.Exe(), {"/s"}, DiskAudio(sound));
    ASSERT_NE(WaitForWindow("Tessal_Main", 30000), 0u) << saver.StdErr().toStdString();
    if (c.plays) {
      EXPECT_TRUE(WaitFor([&] { return QFileInfo(sound).size() > 64 * 1024; }, 20000))
          << "the decoder never ran";
    } else {
      // The music starts within half a second of the show; a crash came 0.1 s after.
      SleepMs(1500);
      EXPECT_LE(QFileInfo(sound).size(), 0) << "an unplayable file played";
    }
    ASSERT_TRUE(saver.Running()) << "crashed";
    EXPECT_TRUE(SaverHoldsKeyboard(x));
    // From before the key is sent: xdotool's own start counts against the saver.
    QElapsedTimer t;
    t.start();
    Xdo({"key", "a"});
    ASSERT_TRUE(saver.WaitForExit(20000));
    const qint64 ms = t.elapsed();
    EXPECT_EQ(saver.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saver.ExitCode(), 0);
    std::printf("%s: the key ended the saver in %lld ms\n", c.what, static_cast<long long>(ms));
    EXPECT_LE(ms, 100) << "the key took " << ms << " ms";
  }
}

// tessal-mode refuses the same headers; it runs on and ends on SIGTERM.
TEST_F(MusicHoldsNothing, TessalModeLeavesImpossibleWavHeadersSilent) {
  const QString mode = qEnvironmentVariable("TESSAL_MODE_EXE");
  if (mode.isEmpty()) GTEST_SKIP() << "no tessal-mode";
  for (const QByteArray& wav : {Wav(1, 0, 44100, 0, 16, 3 << 20), Wav(1, 2, 1, 4, 16, 1 << 20)}) {
    const QString file = dir.path() + "/music.wav", sound = dir.path() + "/sound.raw";
    ASSERT_TRUE(WriteFile(file, wav));
    Child child(mode, {"--root", "-music", "file", "-file", file}, DiskAudio(sound));
    SleepMs(1500);  // the music starts at once; a crash came within a second
    ASSERT_TRUE(child.Running()) << "crashed: " << child.StdErr().toStdString();
    ::kill(static_cast<pid_t>(child.Pid()), SIGTERM);
    ASSERT_TRUE(child.WaitForExit(5000));
    EXPECT_EQ(child.ExitCode(), 0) << child.StdErr().toStdString();
  }
}

// SIGTERM and SIGINT end both programs while MP3 or WAV music plays.
TEST_F(MusicHoldsNothing, SignalsEndBothProgramsWhileMusicPlays) {
  const QString mode = qEnvironmentVariable("TESSAL_MODE_EXE");
  const QString mp3 = MakeMp3(dir.path());
  ASSERT_FALSE(mp3.isEmpty());
  const QString wav = dir.path() + "/tone.wav";  // made by MakeMp3, 20 s long
  for (const QString& music : {mp3, wav}) {
    for (const int signal : {SIGTERM, SIGINT}) {
      for (const bool saver : {true, false}) {
        if (!saver && mode.isEmpty()) continue;
        SCOPED_TRACE((saver ? "tessal " : "tessal-mode ") + QFileInfo(music).suffix().toStdString() +
                     (signal == SIGTERM ? " SIGTERM" : " SIGINT"));
        const QString sound = dir.path() + "/sound.raw";
        QFile::remove(sound);
        TessalCopy copy;
        copy.WriteIni(Ini(music));
        Child child(saver ? copy.Exe() : mode,
                    saver ? QStringList{"/s"} : QStringList{"--root", "-music", "file", "-file", music},
                    DiskAudio(sound));
        // Playing: decoded sound reaches the driver.
        ASSERT_TRUE(WaitFor([&] { return QFileInfo(sound).size() > 64 * 1024; }, 30000))
            << child.StdErr().toStdString();
        ::kill(static_cast<pid_t>(child.Pid()), signal);
        EXPECT_TRUE(child.WaitForExit(5000)) << "the signal did not end it";
      }
    }
  }
}

// Another client unmaps the saver's window and takes the keyboard: the saver maps its
// window again and takes the grab back once it is free, and a key still ends it.
TEST_F(MusicHoldsNothing, AnUnmappedSaverShowsAgainAndTakesItsGrabBack) {
  TessalCopy copy;
  copy.WriteIni(Ini(""));
  Child saver(copy.Exe(), {"/s"}, DiskAudio(dir.path() + "/sound.raw"));
  const auto window = static_cast<uint32_t>(WaitForWindow("Tessal_Main", 30000));
  ASSERT_NE(window, 0u);
  XClient x, other;
  ASSERT_TRUE(SaverHoldsKeyboard(other));
  Xdo({"windowunmap", QString::number(window)});
  // The other client may win the keyboard before the saver asks again; held, the
  // saver cannot have it, and takes it once it is let go.
  const bool held = WaitFor([&] { return other.HoldKeyboard(); }, 300);
  std::printf("the other client %s the keyboard\n", held ? "took" : "did not get");
  EXPECT_TRUE(WaitFor([&] { return MapState(x, window) == XCB_MAP_STATE_VIEWABLE; }, 5000))
      << "the window stayed unmapped";
  if (held) {
    SleepMs(300);
    other.UngrabKeyboard();
  }
  EXPECT_TRUE(SaverHoldsKeyboard(other)) << "the saver did not take its grab back";
  Xdo({"key", "a"});
  ASSERT_TRUE(saver.WaitForExit(10000)) << "the key did not end the saver";
  EXPECT_EQ(saver.ExitCode(), 0);
}

}  // namespace
}  // namespace tessal
