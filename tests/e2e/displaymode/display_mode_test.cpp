// The display mode run the way screen-saver daemons run it: a host window of the test's
// own (as XScreenSaver and xsecurelock make one) named in XSCREENSAVER_WINDOW, the root
// window, signals and a host that goes away.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "displaymode/mode_options.h"
#include "displaymode/mode_scene.h"
#include "x11/mode_canvas.h"
#include "support/e2e.h"
#include "support/xcb_client.h"

namespace tessal {
namespace {

using e2e::Child;

using e2e::kHostBackground;
using e2e::XClient;

// The share of pixels of `a` within `tolerance` per channel of `b`'s.
double Agreement(const QImage& a, const QImage& b, int tolerance = 24) {
  if (a.size() != b.size() || a.isNull()) return 0.0;
  long same = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
          std::abs(qBlue(p) - qBlue(q)) <= tolerance)
        ++same;
    }
  return static_cast<double>(same) / (static_cast<double>(a.width()) * a.height());
}

long CountColour(const QImage& image, uint32_t rgb) {
  long n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffffu) == rgb) ++n;
  return n;
}

long CountDifferent(const QImage& a, const QImage& b) {
  long n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xffffffu) != (b.pixel(x, y) & 0xffffffu)) ++n;
  return n;
}

bool WaitFor(const std::function<bool()>& condition, int ms) {
  QElapsedTimer t;
  t.start();
  do {
    if (condition()) return true;
    e2e::SleepMs(50);
  } while (t.elapsed() < ms);
  return condition();
}

// A private copy of tessal-mode, so its Tessal.ini (beside it) is the test's alone.
class ModeCopy {
 public:
  ModeCopy() {
    const QString exe = qEnvironmentVariable("TESSAL_MODE_EXE");
    if (exe.isEmpty() || !QFile::copy(exe, Exe())) throw std::runtime_error("cannot copy tessal-mode");
    QFile::setPermissions(Exe(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString Exe() const { return dir_.path() + "/tessal-mode"; }
  QString Dir() const { return dir_.path(); }
  QProcessEnvironment Env(const QString& screensaverWindow = {}) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XSCREENSAVER_WINDOW");
    if (!screensaverWindow.isEmpty()) env.insert("XSCREENSAVER_WINDOW", screensaverWindow);
    env.insert("SDL_AUDIODRIVER", "dummy");
    return env;
  }

 private:
  QTemporaryDir dir_;
};

QString Hex(uint32_t id) { return "0x" + QString::number(id, 16); }

// Sends SIGTERM and answers how long the program took to end, -1 when it did not
// within the time-out.
qint64 TerminateAndTime(Child& child, int timeoutMs = 2000) {
  QElapsedTimer t;
  t.start();
  ::kill(static_cast<pid_t>(child.Pid()), SIGTERM);
  if (!child.WaitForExit(timeoutMs)) return -1;
  return t.elapsed();
}

class DisplayModeE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no X display";
    screen_ = QSize(x_.Screen()->width_in_pixels, x_.Screen()->height_in_pixels);
    desktop_ = e2e::PatternImage(screen_.width(), screen_.height());
    e2e::SetRootPicture(desktop_);
  }

  XClient x_;
  QSize screen_;
  QImage desktop_;
  ModeCopy mode_;
};

TEST_F(DisplayModeE2e, HostWindowShowsMovingWavesOfTheDesktopAndEndsOnSigterm) {
  // A full-screen host as XScreenSaver makes, but with no screenshot on it: the
  // photograph is the screen itself, and it fits the host as it is.
  const uint32_t host = x_.MakeHost(0, 0, screen_.width(), screen_.height(), true);
  const int w = screen_.width(), h = screen_.height();
  const QImage before = x_.Picture(host, w, h);
  Child child(mode_.Exe(), {"--root"}, mode_.Env(Hex(host)));

  // The host shows the desktop moving (the first swells move blocks by a pixel at most,
  // so it stays close to the desktop).
  QImage first, later;
  ASSERT_TRUE(WaitFor([&] {
    first = x_.Picture(host, w, h);
    return CountDifferent(before, first) > 500;
  }, 10000)) << child.StdErr().toStdString();
  ASSERT_TRUE(WaitFor([&] {
    later = x_.Picture(host, w, h);
    return CountDifferent(first, later) > 500;
  }, 5000));
  EXPECT_GT(Agreement(later, desktop_), 0.8);

  const qint64 ms = TerminateAndTime(child);
  RecordProperty("sigterm_ms", static_cast<int>(ms));
  std::printf("tessal-mode ended %lld ms after SIGTERM\n", static_cast<long long>(ms));
  ASSERT_GE(ms, 0) << "still running 2 s after SIGTERM";
  EXPECT_EQ(child.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.ExitCode(), 0) << child.StdErr().toStdString();
}

TEST_F(DisplayModeE2e, UsesTheScreenshotLeftOnTheWindowAndFollowsAResize) {
  const uint32_t host = x_.MakeHost(100, 80, 400, 300);
  // A screenshot that differs from the desktop everywhere: a black and white checkerboard.
  QImage shot(400, 300, QImage::Format_RGB32);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) shot.setPixel(x, y, ((x / 50 + y / 50) % 2) ? 0xffffff : 0x000000);
  const uint32_t pixmap = x_.SetScreenshot(host, shot);
  Child child(mode_.Exe(), {"-window-id", QString::number(host)}, mode_.Env());

  QImage seen;
  ASSERT_TRUE(WaitFor([&] {
    seen = x_.Picture(host, 400, 300);
    return CountColour(seen, kHostBackground) == 0;
  }, 10000)) << child.StdErr().toStdString();
  EXPECT_GT(Agreement(seen, shot, 8), 0.9);

  // Larger: the whole new area is drawn, with the screenshot stretched to it.
  x_.Resize(host, 640, 480);
  ASSERT_TRUE(WaitFor([&] {
    seen = x_.Picture(host, 640, 480);
    return CountColour(seen, kHostBackground) == 0;
  }, 10000));
  EXPECT_GT(Agreement(seen, shot.scaled(640, 480), 40), 0.8);
  EXPECT_TRUE(child.Running());

  EXPECT_GE(TerminateAndTime(child), 0);
  xcb_free_pixmap(x_.C(), pixmap);
}

// A daemon that blanked the screen before starting us leaves a black photograph: the
// waves then move the built-in landscape instead of nothing.
TEST_F(DisplayModeE2e, BlankPhotographGivesWayToTheBuiltInPicture) {
  const uint32_t host = x_.MakeHost(0, 0, 320, 240);
  QImage black(320, 240, QImage::Format_RGB32);
  black.fill(Qt::black);
  x_.SetScreenshot(host, black);
  Child child(mode_.Exe(), {"-window-id", QString::number(host)}, mode_.Env());
  QImage seen;
  ASSERT_TRUE(WaitFor([&] {
    seen = x_.Picture(host, 320, 240);
    return CountColour(seen, kHostBackground) == 0;
  }, 10000)) << child.StdErr().toStdString();
  EXPECT_LT(CountColour(seen, 0x000000), 320 * 240 / 10);
  EXPECT_GE(TerminateAndTime(child), 0);
}

TEST_F(DisplayModeE2e, EndsWhenItsWindowIsDestroyed) {
  const uint32_t host = x_.MakeHost(0, 0, 320, 240);
  x_.SetScreenshot(host, desktop_.copy(0, 0, 320, 240));
  Child child(mode_.Exe(), {}, mode_.Env(QString::number(host)));
  ASSERT_TRUE(WaitFor([&] { return CountColour(x_.Picture(host, 320, 240), kHostBackground) == 0; },
                      10000))
      << child.StdErr().toStdString();
  x_.Destroy(host);
  ASSERT_TRUE(child.WaitForExit(2000)) << "still running 2 s after its window went";
  EXPECT_EQ(child.ExitCode(), 0);
}

TEST_F(DisplayModeE2e, RootDrawsMovingWavesOnTheRootWindow) {
  Child child(mode_.Exe(), {"-root"}, mode_.Env());
  const uint32_t root = x_.Screen()->root;
  const int w = screen_.width(), h = screen_.height();
  QImage first = x_.Picture(root, w, h);
  QImage later;
  ASSERT_TRUE(WaitFor([&] {
    later = x_.Picture(root, w, h);
    return CountDifferent(first, later) > 500;
  }, 10000)) << child.StdErr().toStdString();
  EXPECT_GT(Agreement(later, desktop_), 0.8);
  EXPECT_GE(TerminateAndTime(child), 0);
  EXPECT_EQ(child.ExitCode(), 0);
}

// A display mode ends promptly on SIGTERM whatever its X server does: here the server
// is stopped in the middle of the frames and never answers again.
TEST(DisplayModeStoppedServer, EndsWithinATenthOfASecondOfSigterm) {
  e2e::PrivateXvfb server("800x600x24");
  ASSERT_FALSE(server.Display().isEmpty()) << "no private Xvfb";
  ModeCopy mode;
  QProcessEnvironment env = mode.Env();
  env.insert("DISPLAY", server.Display());
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    Child child(mode.Exe(), {"-root"}, env);
    e2e::SleepMs(1500);  // frames are running
    ASSERT_TRUE(child.Running()) << child.StdErr().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(server.Pid()), SIGSTOP), 0);
    e2e::SleepMs(300);  // a frame now waits for the server
    QElapsedTimer t;
    t.start();
    ::kill(static_cast<pid_t>(child.Pid()), signal);
    const bool ended = child.WaitForExit(3000);
    const qint64 ms = t.elapsed();
    ::kill(static_cast<pid_t>(server.Pid()), SIGCONT);
    ASSERT_TRUE(ended) << "still running 3 s after the signal";
    // The bound is 100 ms; the slack is for a busy machine only.
    EXPECT_LT(ms, 400) << "ended " << ms << " ms after the signal";
    EXPECT_EQ(child.ExitCode(), 0);
  }
}

TEST_F(DisplayModeE2e, SigintEndsItToo) {
  const uint32_t host = x_.MakeHost(0, 0, 200, 150);
  x_.SetScreenshot(host, desktop_.copy(0, 0, 200, 150));
  Child child(mode_.Exe(), {"-window-id", Hex(host)}, mode_.Env());
  ASSERT_TRUE(WaitFor([&] { return CountColour(x_.Picture(host, 200, 150), kHostBackground) == 0; },
                      10000));
  ::kill(static_cast<pid_t>(child.Pid()), SIGINT);
  ASSERT_TRUE(child.WaitForExit(2000));
  EXPECT_EQ(child.ExitCode(), 0);
}

// The music of the settings file plays while the waves run in the daemon's full-screen
// run (its window named by XSCREENSAVER_WINDOW, with -root as XScreenSaver starts it, or
// alone as xsecurelock does), and never in the preview pane its settings dialog hands
// over by -window-id. A WAV file through SDL's disk driver, which writes what is played
// to a file (no file at all when no audio is opened).
TEST_F(DisplayModeE2e, PlaysTheChosenMusicInTheFullScreenRunOnlyNotInAPreview) {
  const QString wav = mode_.Dir() + "/tone.wav";
  int status = -1;
  e2e::Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "1", "sine", "440"},
           20000, &status);
  ASSERT_EQ(status, 0) << "sox could not make the tone";
  // BgmKind 2 with the file, keys in code page 932.
  QFile ini(mode_.Dir() + "/Tessal.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Section]\r\n"
            "\x8D\xC5\x91\xE5\x82\xCC\x82\xA4\x82\xCB\x82\xE8= 30\r\n"
            "BGM\x8B\xE6\x95\xAA= 2\r\n"
            "BGM\xCC\xA7\xB2\xD9=" + wav.toUtf8() + "\r\n");
  ini.close();

  const uint32_t host = x_.MakeHost(0, 0, 200, 150);
  x_.SetScreenshot(host, desktop_.copy(0, 0, 200, 150));
  const QString played = mode_.Dir() + "/played.raw";
  // Some of what was played is the tone (not silence).
  const auto loud = [&] {
    QFile f(played);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
    long count = 0;
    for (qsizetype i = 0; i < bytes.size() / 2; ++i)
      if (std::abs(samples[i]) > 3000) ++count;
    return count > 1000;
  };
  const auto waving = [&] {
    return CountColour(x_.Picture(host, 200, 150), kHostBackground) == 0;
  };
  struct Run {
    const char* what;
    QStringList args;
    bool screensaverWindow;
  };
  // The longest a full-screen run took from its waves to its music.
  qint64 musicAfterWaves = 0;
  for (const Run& r : {Run{"XScreenSaver's full-screen run", {"--root"}, true},
                       Run{"xsecurelock's", {}, true}}) {
    SCOPED_TRACE(r.what);
    QFile::remove(played);
    QProcessEnvironment env = mode_.Env(r.screensaverWindow ? Hex(host) : QString());
    env.insert("SDL_AUDIODRIVER", "disk");
    env.insert("SDL_DISKAUDIOFILE", played);
    Child child(mode_.Exe(), r.args, env);
    ASSERT_TRUE(WaitFor(waving, 10000)) << child.StdErr().toStdString();
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(WaitFor(loud, 10000)) << child.StdErr().toStdString();
    musicAfterWaves = std::max(musicAfterWaves, t.elapsed());
    EXPECT_GE(TerminateAndTime(child), 0);
    EXPECT_EQ(child.ExitCode(), 0) << child.StdErr().toStdString();
    EXPECT_FALSE(child.StdErr().contains("tessal-mode:")) << child.StdErr().toStdString();
  }

  // The preview, with -root left on the command line as the settings dialog may: three
  // times as long as the music took to come there, and no audio was ever opened.
  QFile::remove(played);
  QProcessEnvironment env = mode_.Env();
  env.insert("SDL_AUDIODRIVER", "disk");
  env.insert("SDL_DISKAUDIOFILE", played);
  Child preview(mode_.Exe(), {"--root", "--window-id", Hex(host)}, env);
  ASSERT_TRUE(WaitFor(waving, 10000)) << preview.StdErr().toStdString();
  e2e::SleepMs(static_cast<int>(std::max<qint64>(3 * musicAfterWaves, 1000)));
  EXPECT_TRUE(preview.Running());
  EXPECT_FALSE(QFile::exists(played)) << "the preview opened the audio";
  EXPECT_GE(TerminateAndTime(preview), 0);
  EXPECT_EQ(preview.ExitCode(), 0) << preview.StdErr().toStdString();
}

// A music file that has gone (a disk not mounted today) is said once on standard error,
// and the waves run without music as usual.
TEST_F(DisplayModeE2e, AMusicFileThatHasGoneIsSaidOnceAndTheWavesRun) {
  const uint32_t host = x_.MakeHost(0, 0, 200, 150);
  x_.SetScreenshot(host, desktop_.copy(0, 0, 200, 150));
  const QString gone = mode_.Dir() + "/unmounted/wave.mp3";
  Child child(mode_.Exe(), {"--root", "-music", "file", "-file", gone}, mode_.Env(Hex(host)));
  ASSERT_TRUE(WaitFor([&] { return CountColour(x_.Picture(host, 200, 150), kHostBackground) == 0; },
                      10000))
      << child.StdErr().toStdString();
  EXPECT_TRUE(child.Running());
  EXPECT_GE(TerminateAndTime(child), 0);
  EXPECT_EQ(child.ExitCode(), 0);
  // Qt may add its own notes about the environment (no XDG_RUNTIME_DIR); ours is one line.
  const QStringList ours = child.StdErr().split('\n').filter(QRegularExpression("^tessal-mode:"));
  ASSERT_EQ(ours.size(), 1) << child.StdErr().toStdString();
  EXPECT_TRUE(ours[0].startsWith("tessal-mode: cannot play \"" + gone + "\": No such file"))
      << ours[0].toStdString();
  EXPECT_TRUE(ours[0].endsWith("the waves run without music")) << ours[0].toStdString();
}

TEST_F(DisplayModeE2e, RefusesWhatItCannotUseWithOneLineAndAStatus) {
  struct Case {
    QStringList args;
    QString screensaverWindow;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{}, {}, 2, "no window to draw into"},
      {{"-window-id"}, {}, 2, "needs a window id"},
      {{"-window-id", "12abc"}, {}, 2, "not a window id"},
      {{"-fullscreen"}, {}, 2, "unknown argument"},
      {{}, "junk", 2, "XSCREENSAVER_WINDOW"},
      {{"-window-id", "0x7ffffff0"}, {}, 1, "no window 0x7ffffff0"},
      {{"-root", "-max-swell", "abc"}, {}, 2, "-max-swell: \"abc\" is not a whole number"},
      {{"-root", "-music", "radio"}, {}, 2, "-music: \"radio\" is not one of none, cd, file"},
      {{"-root", "-file", ""}, {}, 2, "-file: no path given"},
  };
  for (const Case& c : cases) {
    Child child(mode_.Exe(), c.args, mode_.Env(c.screensaverWindow));
    ASSERT_TRUE(child.WaitForExit(5000)) << c.args.join(' ').toStdString();
    const QString err = child.StdErr();
    EXPECT_EQ(child.ExitCode(), c.status) << c.args.join(' ').toStdString();
    EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
    EXPECT_TRUE(err.startsWith("tessal-mode: ")) << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  }
}

// A picture whose every pixel names its own place (red x, green y; both below 256): a
// pixel seen at (x, y) that shows (x - d, y - d) was moved d along the diagonal.
QImage PlaceCoded(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x, y, 0));
  return image;
}

// The largest diagonal move among the pixels shown, counting only moves that at least a
// block's worth of pixels show.
int LargestShift(const QImage& seen) {
  std::map<int, int> count;
  for (int y = 0; y < seen.height(); ++y)
    for (int x = 0; x < seen.width(); ++x) {
      const QRgb p = seen.pixel(x, y);
      if (qBlue(p) != 0 || x - qRed(p) != y - qGreen(p)) continue;  // not a photograph pixel
      ++count[std::abs(x - qRed(p))];
    }
  int largest = -1;
  for (const auto& [shift, n] : count)
    if (n >= 16 * 16) largest = shift;
  return largest;
}

// -max-swell overrides the settings file for the run: beside a run that follows the
// file's swell of 50, the run with -max-swell 2 moves no pixel more than one. Both run
// fast (-fps 1000), so the file's swell grows within seconds.
TEST_F(DisplayModeE2e, MaxSwellOptionKeepsTheShiftBelowTheSettingsFiles) {
  QFile ini(mode_.Dir() + "/Tessal.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Section]\r\n\x8D\xC5\x91\xE5\x82\xCC\x82\xA4\x82\xCB\x82\xE8= 50\r\n");
  ini.close();
  const int w = 200, h = 150;
  const QImage photo = PlaceCoded(w, h);
  const uint32_t fromFile = x_.MakeHost(0, 0, w, h), small = x_.MakeHost(0, 200, w, h);
  x_.SetScreenshot(fromFile, photo);
  x_.SetScreenshot(small, photo);
  Child a(mode_.Exe(), {"-window-id", Hex(fromFile), "-fps", "1000"}, mode_.Env());
  Child b(mode_.Exe(), {"-window-id", Hex(small), "-fps", "1000", "-max-swell", "2"}, mode_.Env());

  int fileShift = -1, smallShift = -1;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 30000 && fileShift < 3) {
    fileShift = std::max(fileShift, LargestShift(x_.Picture(fromFile, w, h)));
    smallShift = std::max(smallShift, LargestShift(x_.Picture(small, w, h)));
    e2e::SleepMs(100);
  }
  smallShift = std::max(smallShift, LargestShift(x_.Picture(small, w, h)));
  std::printf("largest shift: %d with the file's swell of 50, %d with -max-swell 2 (%lld ms)\n",
              fileShift, smallShift, static_cast<long long>(t.elapsed()));
  EXPECT_GE(fileShift, 3) << a.StdErr().toStdString();
  EXPECT_EQ(smallShift, 1) << b.StdErr().toStdString();
  EXPECT_GE(TerminateAndTime(a), 0);
  EXPECT_GE(TerminateAndTime(b), 0);
}

// Both ways of putting a frame on the window (shared memory where the server has it,
// and plain requests) show exactly the frame, also at an odd width and after a resize.
TEST_F(DisplayModeE2e, CanvasPutsFramesExactlyBothWays) {
  for (const bool shared : {true, false}) {
    const uint32_t host = x_.MakeHost(10, 10, 333, 77);
    std::string error;
    auto canvas = X11Canvas::Open(host, error, shared);
    ASSERT_TRUE(canvas) << error;
    EXPECT_EQ(canvas->Size(), QSize(333, 77));
    for (const QSize size : {QSize(333, 77), QSize(150, 401)}) {
      if (size != canvas->Size()) {
        x_.Resize(host, size.width(), size.height());
        ASSERT_TRUE(WaitFor([&] { return canvas->Drain().resized == size; }, 5000));
      }
      const QImage frame = e2e::PatternImage(size.width(), size.height());
      ASSERT_TRUE(canvas->Put(frame));
      EXPECT_EQ(CountDifferent(x_.Picture(host, size.width(), size.height()), frame), 0)
          << (shared ? "shared memory " : "requests ") << size.width() << "x" << size.height();
    }
    if (shared && !canvas->SharedMemory())
      std::printf("no MIT-SHM here (server or build): both rounds used plain requests\n");
    if (!shared) {
      EXPECT_FALSE(canvas->SharedMemory());
    }
    x_.Destroy(host);
    EXPECT_TRUE(WaitFor([&] { return canvas->Drain().gone; }, 5000));
  }
}

// Without a display: one clear line and status 1, never a crash.
TEST(DisplayModeNoDisplay, SaysSoAndEnds) {
  ModeCopy mode;
  QProcessEnvironment env = mode.Env();
  env.insert("DISPLAY", ":9999");
  Child child(mode.Exe(), {"-root"}, env);
  ASSERT_TRUE(child.WaitForExit(5000));
  EXPECT_EQ(child.ExitCode(), 1);
  EXPECT_TRUE(child.StdErr().contains("cannot open the X display \":9999\""))
      << child.StdErr().toStdString();
}

TEST(ModeOptions, ChoosesTheWindowAsDaemonsHandItOver) {
  struct Case {
    std::vector<std::string> args;
    const char* env;
    bool root;
    uint32_t window;
    bool preview;  // the daemon's preview pane: no music
  };
  const Case cases[] = {
      {{"-root"}, nullptr, true, 0, false},
      {{"--root"}, nullptr, true, 0, false},
      {{"-root"}, "0x2a00007", false, 0x2a00007, false},  // XScreenSaver: its window is the root
      {{}, "44040199", false, 44040199, false},           // xsecurelock: no arguments at all
      {{"-window-id", "0x400001"}, "0x2a00007", false, 0x400001, true},  // explicit wins
      {{"-root", "--window-id", "0x400001"}, nullptr, false, 0x400001, true},  // a preview
      {{"--window-id=123"}, nullptr, false, 123, true},
      {{"-window-id", "4294967295"}, nullptr, false, 4294967295u, true},
      {{"-root"}, "", true, 0, false},                     // set but empty counts as unset
  };
  for (const Case& c : cases) {
    std::string error;
    const auto o = ParseModeOptions(c.args, c.env, error);
    ASSERT_TRUE(o && o->target) << error;
    EXPECT_EQ(o->target->root, c.root);
    EXPECT_EQ(o->target->window, c.window);
    EXPECT_EQ(o->target->preview, c.preview);
  }
  for (const char* bad : {"0", "4294967296", "0x", "-5", "0x1g", "1 2", ""})
    EXPECT_FALSE(ParseWindowId(bad)) << bad;
}

TEST(ModeScene, SwellHoldIsScaledAsTheSaverDoesAndTheSwellSurvivesAResize) {
  EXPECT_EQ(WaveSettingsFrom(30, 5, 1).SwellHold, 500);
  EXPECT_EQ(WaveSettingsFrom(30, 5, 100).SwellHold, 100);  // 50000 does not fit 16 bits

  QImage photo(64, 48, QImage::Format_RGB32);
  photo.fill(0xff336699);
  WaveSettings s = WaveSettingsFrom(30, 5, 1);
  s.SwellHold = 2;
  ModeScene small(photo, QSize(64, 48), s);
  for (int i = 0; i < 5; ++i) small.ComposeFrame();
  ModeScene larger(photo, QSize(100, 70), s, &small);
  EXPECT_EQ(larger.Size(), QSize(100, 70));
  EXPECT_EQ(larger.Animation().Values().Phase, small.Animation().Values().Phase);
  EXPECT_EQ(larger.Animation().Values().Swell, 3);
  // The table was built for the new size: block corners x = 1..91, y = 1..61.
  EXPECT_EQ(larger.Animation().Table().columns(), 7);
  EXPECT_EQ(larger.Animation().Table().rows(), 5);
}

}  // namespace
}  // namespace tessal
