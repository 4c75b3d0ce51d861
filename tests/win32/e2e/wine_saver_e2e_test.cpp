#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>

#include "support/e2e.h"
#include "support/ring_survey.h"

namespace tessal::e2e {
namespace {

// Tessal.scr of one build, started through Wine.
struct Scr {
  const char* variable;  // where the test run says the file is
};

class WineSaver : public testing::TestWithParam<Scr> {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    scr_ = qEnvironmentVariable(GetParam().variable);
    ASSERT_TRUE(QFileInfo(scr_).isFile()) << GetParam().variable << " names no file: " << scr_.toStdString();
  }
  QString scr_;
};

// The photograph moves in rings round the middle of the screen, as the Linux saver's do;
// motion does not end it, a key does.
TEST_P(WineSaver, MovesThePhotographInRingsAndEndsOnAKey) {
  const QImage root = GrabRoot();
  ASSERT_FALSE(root.isNull());
  const QImage desk = CoordinateImage(root.width(), root.height());
  SetRootPicture(desk);
  Child saver("wine", {scr_, "/s"});
  ASSERT_NE(WaitForWindow("Tessal_Main", 30000), 0u) << saver.StdErr().toStdString();
  QImage shot;
  QElapsedTimer t;
  t.start();
  do {
    SleepMs(200);
    shot = GrabRoot();
  } while (SameFraction(shot, desk) > 0.95 && t.elapsed() < 15000);
  ASSERT_LT(SameFraction(shot, desk), 0.95) << "the picture never moved";
  // Most of the screen is still the desktop moved by a few pixels: the photograph was
  // the X root's own pixels.
  RingSurvey best;
  for (int i = 0; i < 4; ++i) {
    const RingSurvey r = Survey(GrabRoot());
    if (r.byDistance > best.byDistance) best = r;
  }
  SCOPED_TRACE(testing::Message() << "diagonal " << best.diagonal << ", by distance " << best.byDistance
                                  << ", quarters " << best.quadrantsAgree << ", up " << best.up
                                  << ", down " << best.down);
  EXPECT_GT(best.diagonal, 0.98);
  EXPECT_GT(best.byDistance, 0.9);
  EXPECT_GT(best.quadrantsAgree, 0.85);
  EXPECT_GT(best.up, 0.05);
  EXPECT_GT(best.down, 0.05);

  for (const char* p : {"10 10", "900 600", "1 700"}) Xdo(QString("mousemove %1").arg(p).split(' '));
  EXPECT_FALSE(saver.WaitForExit(1500)) << "motion ended the saver";
  Xdo({"key", "space"});
  t.restart();
  EXPECT_TRUE(saver.WaitForExit(5000));
  EXPECT_LT(t.elapsed(), 2000) << "a key should end the saver within about a second";
  EXPECT_EQ(saver.ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, WineSaver,
                         testing::Values(Scr{"TESSAL_SCR_64"}, Scr{"TESSAL_SCR_32"}),
                         [](const testing::TestParamInfo<Scr>& i) {
                           return std::string(i.param.variable).substr(11) == "64" ? "x86_64" : "i686";
                         });

}  // namespace
}  // namespace tessal::e2e
