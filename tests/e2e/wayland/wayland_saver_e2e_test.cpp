#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QStandardPaths>

#include <cstdlib>

#include "core/text/cp932.h"
#include "integration/media/tone.h"
#include "support/e2e.h"
#include "support/headless_sway.h"
#include "support/ring_survey.h"
#include "app/saver/landscape_pixels.h"

namespace tessal::e2e {
namespace {

constexpr QSize kFullHd(1920, 1080);

// Share of a screenshot over CoordinateImage whose pixels come from within `reach`
// pixels of where they are shown: the photograph is there, upright, in its colours and at
// its own size (a black, flipped, swapped or scaled picture decodes to far-away sources).
double NearSource(const QImage& shot, int reach) {
  int64_t near = 0, all = 0;
  for (int y = 0; y < shot.height(); y += 3) {
    const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 0; x < shot.width(); x += 3, ++all) {
      const QRgb p = row[x];
      const int sx = qRed(p) | (qBlue(p) >> 4) << 8, sy = qGreen(p) | (qBlue(p) & 0xF) << 8;
      near += std::abs(sx - x) <= reach && std::abs(sy - y) <= reach;
    }
  }
  return all ? double(near) / double(all) : 0;
}

// Best of a few screenshots (one may catch two frames at once).
RingSurvey BestSurvey(const HeadlessSway& sway, const QString& output) {
  RingSurvey best;
  for (int i = 0; i < 4; ++i) {
    const RingSurvey r = Survey(sway.Grim(output).convertToFormat(QImage::Format_RGB32));
    if (r.byDistance > best.byDistance) best = r;
  }
  return best;
}

void ExpectRings(const RingSurvey& r) {
  SCOPED_TRACE(testing::Message() << "diagonal " << r.diagonal << ", by distance " << r.byDistance
                                  << ", quarters " << r.quadrantsAgree << ", up " << r.up
                                  << ", down " << r.down);
  EXPECT_GT(r.diagonal, 0.98);
  EXPECT_GT(r.byDistance, 0.9);
  EXPECT_GT(r.quadrantsAgree, 0.85);
  EXPECT_GT(r.up, 0.05);
  EXPECT_GT(r.down, 0.05);
}

// Screenshots of the output until `done` says so of one, or 10 s have passed; the last.
template <typename Done>
QImage ShotUntil(const HeadlessSway& sway, const QString& output, Done done) {
  QImage shot;
  QElapsedTimer t;
  t.start();
  do {
    SleepMs(100);
    shot = sway.Grim(output).convertToFormat(QImage::Format_RGB32);
  } while (!done(shot) && t.elapsed() < 10000);
  return shot;
}

// Until the output no longer shows `still` exactly (the waves run).
QImage WaitForMovement(const HeadlessSway& sway, const QString& output, const QImage& still) {
  return ShotUntil(sway, output, [&](const QImage& s) { return SameFraction(s, still) <= 0.95; });
}

// The saver up and moving: a saver that ended on its own is said so (with what it said),
// not blamed on the key a case sends next.
void WaitForSaver(const HeadlessSway& sway, Child& saver, const QImage& still) {
  ASSERT_TRUE(WaitFor(
      [&] {
        return !saver.Running() ||
               SameFraction(sway.Grim().convertToFormat(QImage::Format_RGB32), still) <= 0.95;
      },
      15000))
      << "the waves never moved";
  ASSERT_TRUE(saver.Running()) << "the saver ended by itself: " << saver.StdErr().toStdString();
}

int VirtualPointer(const HeadlessSway& sway, const QStringList& steps) {
  auto p = sway.Start(qEnvironmentVariable("TESSAL_VIRTUAL_POINTER"), steps);
  return p->WaitForExit(10000) ? p->ExitCode() : -1;
}

class WaylandSaverE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveSway()) GTEST_SKIP() << "sway, grim or wtype is not installed";
  }
  TessalCopy copy_;
};

// One output: the photograph as grim saw it, then rings round the centre; the pointer
// moving does not end it, a key does.
TEST_F(WaylandSaverE2E, OneOutputShowsThePhotographInRingsAndEndsOnAKeyNotOnMotion) {
  const QImage desk = CoordinateImage(kFullHd.width(), kFullHd.height());
  HeadlessSway sway(kFullHd, desk);
  ASSERT_TRUE(sway.Ok());
  const QImage before = sway.Grim().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(SameFraction(before, desk), 1.0);

  auto saver = sway.Start(copy_.Exe(), {"/s"});
  const QImage shot = WaitForMovement(sway, "HEADLESS-1", before);
  ASSERT_LT(SameFraction(shot, before), 0.95) << "nothing covers the output, or it never moves";
  // The first swells move blocks by a pixel: every pixel comes from next to where it shows.
  EXPECT_GT(NearSource(shot, 2), 0.99);
  ExpectRings(BestSurvey(sway, "HEADLESS-1"));

  ASSERT_EQ(VirtualPointer(sway, {"move", "400", "300", "move", "-900", "200", "move", "5", "5"}), 0);
  EXPECT_FALSE(saver->WaitForExit(1000)) << "pointer motion ended the saver";

  ASSERT_EQ(sway.Type({"x"}), 0);
  EXPECT_TRUE(saver->WaitForExit(5000));
  EXPECT_EQ(saver->ExitCode(), 0);
  // Nothing of it stays on the screen.
  QElapsedTimer t;
  t.start();
  while (SameFraction(sway.Grim().convertToFormat(QImage::Format_RGB32), desk) < 1.0 &&
         t.elapsed() < 5000)
    SleepMs(100);
  EXPECT_EQ(SameFraction(sway.Grim().convertToFormat(QImage::Format_RGB32), desk), 1.0);
}

TEST_F(WaylandSaverE2E, AButtonEndsItAndWithoutArgumentsTooAndTheArrowsEndItWithoutACd) {
  struct Case {
    QStringList args;
    QStringList pointer;  // empty: an arrow key instead
  };
  for (const Case& c : {Case{{"/s"}, {"click", "273"}}, Case{{}, {"move", "3", "3", "click", "272"}},
                        Case{{"/s"}, {}}}) {
    SCOPED_TRACE(c.args.join(' ').toStdString() + " / " + c.pointer.join(' ').toStdString());
    HeadlessSway sway(QSize(640, 480), CoordinateImage(640, 480));
    ASSERT_TRUE(sway.Ok());
    auto saver = sway.Start(copy_.Exe(), c.args);
    ASSERT_NO_FATAL_FAILURE(WaitForSaver(sway, *saver, CoordinateImage(640, 480)));
    if (c.pointer.isEmpty())
      ASSERT_EQ(sway.Type({"-k", "Left"}), 0);
    else
      ASSERT_EQ(VirtualPointer(sway, c.pointer), 0);
    EXPECT_TRUE(saver->WaitForExit(5000));
    EXPECT_EQ(saver->ExitCode(), 0);
  }
}

// A turned or mirrored output: the photograph is the screen as the user sees it, and
// the blocks move along the screen's own diagonal.
TEST_F(WaylandSaverE2E, ATurnedOrMirroredOutputShowsItsPhotographTheWayTheUserSeesIt) {
  for (const char* transform :
       {"90", "180", "270", "flipped", "flipped-90", "flipped-180", "flipped-270"}) {
    SCOPED_TRACE(transform);
    HeadlessSway sway(QSize(640, 480), CoordinateImage(640, 480));
    ASSERT_TRUE(sway.Ok());
    int status = -1;
    sway.Msg({"output", "HEADLESS-1", "transform", transform}, &status);
    ASSERT_EQ(status, 0);
    const bool quarter = QByteArray(transform).endsWith("90") || QByteArray(transform).endsWith("270");
    const QImage seen = quarter ? CoordinateImage(480, 640) : CoordinateImage(640, 480);
    ASSERT_TRUE(sway.SetWallpaper("HEADLESS-1", seen));
    auto saver = sway.Start(copy_.Exe(), {"/s"});
    ASSERT_NO_FATAL_FAILURE(WaitForSaver(sway, *saver, seen));
    const QImage shot = WaitForMovement(sway, "HEADLESS-1", seen);
    EXPECT_LT(SameFraction(shot, seen), 0.95);
    EXPECT_GT(NearSource(shot, 2), 0.99);
    EXPECT_GT(Survey(shot).diagonal, 0.98);
    ASSERT_EQ(sway.Type({"x"}), 0);
    EXPECT_TRUE(saver->WaitForExit(5000));
  }
}

// With CD music chosen the arrows skip tracks (no drive here: the commands fail, the
// keys are still taken) and the saver goes on; any other key ends it.
TEST_F(WaylandSaverE2E, WithCdMusicTheArrowsAreTakenAndOtherKeysEndIt) {
  copy_.WriteIni(QByteArray::fromStdString(
      Utf8ToCp932("[Section]\r\n最大のうねり= 30\r\nBGM区分= 1\r\nBGMﾘﾋﾟｰﾄ= 0\r\n")));
  HeadlessSway sway(QSize(640, 480), CoordinateImage(640, 480));
  ASSERT_TRUE(sway.Ok());
  auto saver = sway.Start(copy_.Exe(), {"/s"});
  ASSERT_NO_FATAL_FAILURE(WaitForSaver(sway, *saver, CoordinateImage(640, 480)));
  ASSERT_EQ(sway.Type({"-k", "Left", "-k", "Right", "-k", "Right"}), 0);
  EXPECT_FALSE(saver->WaitForExit(1000)) << "an arrow key ended the saver";
  ASSERT_EQ(sway.Type({"-k", "Up"}), 0);
  EXPECT_TRUE(saver->WaitForExit(5000));
  EXPECT_EQ(saver->ExitCode(), 0);
}

// The music of the settings plays once the photograph is up, as on X11 (SDL's disk
// driver records exactly what is played).
TEST_F(WaylandSaverE2E, TheSettingsMusicPlaysWhileTheWavesRun) {
  const QString wav = copy_.Dir() + "/loop tone.wav";
  ASSERT_TRUE(test::WriteWav(wav, test::SineTone(0.5, 600)));
  copy_.WriteIni(QByteArray::fromStdString(
      Utf8ToCp932("[Section]\r\n最大のうねり= 30\r\nBGM区分= 2\r\nBGMﾘﾋﾟｰﾄ= 0\r\nBGMﾌｧｲﾙ=" +
                  wav.toStdString() + "\r\n")));
  HeadlessSway sway(QSize(640, 480), CoordinateImage(640, 480));
  ASSERT_TRUE(sway.Ok());
  const QString played = copy_.Dir() + "/played.raw";
  qputenv("SDL_AUDIODRIVER", "disk");
  qputenv("SDL_DISKAUDIOFILE", played.toLocal8Bit());
  qputenv("SDL_DISKAUDIODELAY", "0");
  auto saver = sway.Start(copy_.Exe(), {"/s"});
  for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"})
    qunsetenv(name);
  WaitForMovement(sway, "HEADLESS-1", CoordinateImage(640, 480));
  QElapsedTimer t;
  t.start();
  int heard = 0;
  while ((heard = test::ToneWindows(test::Samples(test::ReadAll(played)), 600)) < 50 &&
         t.elapsed() < 10000)
    SleepMs(100);
  EXPECT_GE(heard, 50) << "the loop's tone was not played";
  ASSERT_EQ(sway.Type({"x"}), 0);
  EXPECT_TRUE(saver->WaitForExit(5000));
  EXPECT_EQ(saver->StdErr().toStdString(), "");
}

// Two outputs of different sizes, the second at scale 2: each its own photograph in its
// own device pixels and its own rings round its own centre.
TEST_F(WaylandSaverE2E, TwoOutputsEachShowTheirOwnPhotographInTheirOwnRingsAtTheirOwnScale) {
  HeadlessSway sway(kFullHd, CoordinateImage(kFullHd.width(), kFullHd.height()));
  ASSERT_TRUE(sway.Ok());
  const QImage second = CoordinateImage(1280, 1024);
  const QString name = sway.AddOutput(QSize(1280, 1024), QPoint(1920, 0), second, true, 2);
  ASSERT_FALSE(name.isEmpty());

  auto saver = sway.Start(copy_.Exe(), {"/s"});
  for (const QString& output : {QString("HEADLESS-1"), name}) {
    SCOPED_TRACE(output.toStdString());
    const QImage still = output == name ? second : CoordinateImage(kFullHd.width(), kFullHd.height());
    const QImage shot = WaitForMovement(sway, output, still);
    EXPECT_EQ(shot.size(), still.size());
    EXPECT_LT(SameFraction(shot, still), 0.95);
    EXPECT_GT(NearSource(shot, 2), 0.99);
    ExpectRings(BestSurvey(sway, output));
  }
  ASSERT_EQ(sway.Type({"x"}), 0);
  EXPECT_TRUE(saver->WaitForExit(5000)) << saver->StdErr().toStdString();
}

// An output added while it runs shows the built-in landscape in rings of its own; one
// that goes takes its water with it; the saver runs on and still ends on a key.
TEST_F(WaylandSaverE2E, AnOutputAddedShowsTheLandscapeAndOneRemovedGoesQuietly) {
  HeadlessSway sway(kFullHd, CoordinateImage(kFullHd.width(), kFullHd.height()));
  ASSERT_TRUE(sway.Ok());
  auto saver = sway.Start(copy_.Exe(), {"/s"});
  WaitForMovement(sway, "HEADLESS-1", CoordinateImage(kFullHd.width(), kFullHd.height()));

  const QImage wallpaper = CoordinateImage(800, 600);
  const QString name = sway.AddOutput(QSize(800, 600), QPoint(1920, 0), wallpaper, false);
  ASSERT_FALSE(name.isEmpty());
  // The landscape at the output's size, moved by a pixel or so: close to it, far from
  // the wallpaper.
  const QImage landscape = [] {
    const std::vector<uint32_t> p = LandscapePixels(800, 600);
    return p.empty() ? QImage()
                     : QImage(reinterpret_cast<const uchar*>(p.data()), 800, 600,
                              QImage::Format_RGB32)
                           .copy();
  }();
  ASSERT_FALSE(landscape.isNull());
  auto closeTo = [](const QImage& a, const QImage& b) {
    int64_t close = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        close += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q)) < 60;
      }
    return double(close) / (double(a.width()) * a.height());
  };
  const QImage shot =
      ShotUntil(sway, name, [&](const QImage& s) { return closeTo(s, landscape) >= 0.8; });
  EXPECT_GT(closeTo(shot, landscape), 0.8);
  EXPECT_LT(SameFraction(shot, wallpaper), 0.05);
  // It moves.
  const QImage later =
      ShotUntil(sway, name, [&](const QImage& s) { return SameFraction(s, shot) < 0.999; });
  EXPECT_LT(SameFraction(later, shot), 0.999);

  int status = -1;
  sway.Msg({"output", name, "disable"}, &status);
  ASSERT_EQ(status, 0);
  SleepMs(500);
  EXPECT_TRUE(saver->Running());
  ASSERT_EQ(sway.Type({"x"}), 0);
  EXPECT_TRUE(saver->WaitForExit(5000));
  EXPECT_EQ(saver->ExitCode(), 0);
}

// A second start while the saver runs ends at once and leaves the first running.
TEST_F(WaylandSaverE2E, OneSaverAtATime) {
  HeadlessSway sway(QSize(640, 480), CoordinateImage(640, 480));
  ASSERT_TRUE(sway.Ok());
  auto first = sway.Start(copy_.Exe(), {"/s"});
  ASSERT_NO_FATAL_FAILURE(WaitForSaver(sway, *first, CoordinateImage(640, 480)));
  for (const QStringList& args : {QStringList{"/s"}, QStringList{}}) {
    auto again = sway.Start(copy_.Exe(), args);
    EXPECT_TRUE(again->WaitForExit(5000));
    EXPECT_EQ(again->ExitCode(), 0);
  }
  EXPECT_TRUE(first->Running());
  ASSERT_EQ(sway.Type({"x"}), 0);
  EXPECT_TRUE(first->WaitForExit(5000));
}

}  // namespace
}  // namespace tessal::e2e
