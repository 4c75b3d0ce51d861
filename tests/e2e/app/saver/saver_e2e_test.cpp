#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <xcb/xcb.h>

#include "support/e2e.h"
#include "support/ring_survey.h"
#include "support/xcb_client.h"

namespace tessal::e2e {
namespace {

// Whether a client of our own can take the keyboard now.
bool KeyboardGrabbable() {
  XClient x;
  return x.Connected() && x.TryGrabKeyboard() == XCB_GRAB_STATUS_SUCCESS;
}

bool Ends(Child& c, int ms) { return c.WaitForExit(ms); }

// The saver has shown and holds the keyboard (so it takes input now).
bool Holds() { return WaitUntil([] { return !KeyboardGrabbable(); }, 15000); }

class SaverE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const QImage root = GrabRoot();
    ASSERT_FALSE(root.isNull());
    pattern_ = PatternImage(root.width(), root.height());
    SetRootPicture(pattern_);
  }
  QImage pattern_;
  TessalCopy copy_;
};

TEST_F(SaverE2E, CoversTheScreenWithThePhotographGrabsInputAndEndsOnAKey) {
  ASSERT_TRUE(KeyboardGrabbable());
  Child saver(copy_.Exe(), {"/s"});
  ASSERT_NE(WaitForWindow("Tessal_Main", 15000), 0u);
  // The first frames move blocks by a pixel at most: nearly all the screen is the photograph.
  QImage first;
  QElapsedTimer t;
  t.start();
  do {
    first = GrabRoot();
  } while (SameFraction(first, pattern_) < 0.8 && t.elapsed() < 10000);
  EXPECT_GT(SameFraction(first, pattern_), 0.8);

  // Nobody else gets the keyboard while the saver runs.
  t.restart();
  while (KeyboardGrabbable() && t.elapsed() < 5000) SleepMs(50);
  EXPECT_FALSE(KeyboardGrabbable());

  // Mouse moves, however far, do not end it.
  for (const char* p : {"10 10", "900 600", "1 700"}) Xdo(QString("mousemove %1").arg(p).split(' '));
  EXPECT_FALSE(Ends(saver, 1500));

  // The picture moves: rings over the photograph.
  const QImage later = GrabRoot();
  EXPECT_LT(SameFraction(first, later), 0.999);
  EXPECT_GT(SameFraction(later, pattern_), 0.3);

  Xdo({"key", "space"});
  t.restart();
  EXPECT_TRUE(Ends(saver, 5000));
  EXPECT_LT(t.elapsed(), 1500) << "a key should end the saver within about a second";
  EXPECT_EQ(saver.ExitCode(), 0);
  EXPECT_TRUE(KeyboardGrabbable());  // the grab went with it
}

TEST_F(SaverE2E, AButtonPressEndsIt) {
  Child saver(copy_.Exe(), {"/s"});
  ASSERT_NE(WaitForWindow("Tessal_Main", 15000), 0u);
  ASSERT_TRUE(Holds());
  Xdo({"click", "3"});
  EXPECT_TRUE(Ends(saver, 5000));
  EXPECT_TRUE(KeyboardGrabbable());
}

// A grab another program holds when the saver starts (a menu held open) is taken as
// soon as it is let go, and the saver still ends on a key.
TEST_F(SaverE2E, TakesTheGrabOnceAnotherProgramLetsGoOfIt) {
  XClient other;
  ASSERT_TRUE(other.HoldKeyboard());
  Child saver(copy_.Exe(), {"/s"});
  ASSERT_NE(WaitForWindow("Tessal_Main", 15000), 0u);
  EXPECT_TRUE(saver.StillRunningAfter(2000)) << saver.StdErr().toStdString();
  other.UngrabKeyboard();
  QElapsedTimer t;
  t.start();
  while (KeyboardGrabbable() && t.elapsed() < 3000) SleepMs(20);
  EXPECT_FALSE(KeyboardGrabbable()) << "the saver never took the grab";
  EXPECT_LT(t.elapsed(), 1000);
  Xdo({"key", "space"});
  EXPECT_TRUE(Ends(saver, 5000));
}

// Its window destroyed by another program, the saver ends as on a close request.
TEST_F(SaverE2E, EndsWhenItsWindowIsDestroyedFromOutside) {
  Child saver(copy_.Exe(), {"/s"});
  const unsigned long id = WaitForWindow("Tessal_Main", 15000);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Holds());
  Xdo({"windowclose", QString::number(id)});
  EXPECT_TRUE(Ends(saver, 5000)) << "the saver lives on without its window";
  EXPECT_EQ(saver.ExitCode(), 0);
  EXPECT_TRUE(KeyboardGrabbable());
}

TEST_F(SaverE2E, WithoutArgumentsItStillEndsOnAKeyAndTakesNoGrab) {
  Child saver(copy_.Exe(), {});
  const unsigned long id = WaitForWindow("Tessal_Main", 15000);
  ASSERT_NE(id, 0u);
  // Running once its frames move the picture; a grab would have come before them.
  ASSERT_TRUE(WaitUntil([&] { return SameFraction(GrabRoot(), pattern_) < 0.999; }, 15000));
  EXPECT_TRUE(KeyboardGrabbable());
  Xdo({"mousemove", "400", "300"});
  Xdo({"key", "Escape"});
  EXPECT_TRUE(Ends(saver, 5000));
}


// The photograph moves in rings round the centre: the shift is along the diagonal, both
// ways, and the same at the same distance from the centre whichever way one looks; a
// key still ends it.
TEST_F(SaverE2E, MovesThePhotographInRingsRoundTheCentre) {
  const QImage desk = CoordinateImage(pattern_.width(), pattern_.height());
  SetRootPicture(desk);
  Child saver(copy_.Exe(), {"/s"});
  ASSERT_NE(WaitForWindow("Tessal_Main", 15000), 0u);
  // Wait until the frames run (the screen is no longer the still photograph).
  QImage shot;
  QElapsedTimer t;
  t.start();
  do {
    shot = GrabRoot();
  } while (SameFraction(shot, desk) > 0.95 && t.elapsed() < 20000);
  ASSERT_LT(SameFraction(shot, desk), 0.95) << "the picture never moved";
  // A screenshot may catch two frames at once; the best of a few shows one frame.
  RingSurvey best;
  for (int i = 0; i < 4; ++i) {
    const RingSurvey r = Survey(GrabRoot());
    if (r.byDistance > best.byDistance) best = r;
  }
  SCOPED_TRACE(testing::Message() << "diagonal " << best.diagonal << ", by distance "
                                  << best.byDistance << ", quarters " << best.quadrantsAgree
                                  << ", up " << best.up << ", down " << best.down);
  EXPECT_GT(best.diagonal, 0.98);
  EXPECT_GT(best.byDistance, 0.9);
  EXPECT_GT(best.quadrantsAgree, 0.85);
  EXPECT_GT(best.up, 0.05);
  EXPECT_GT(best.down, 0.05);
  Xdo({"key", "Escape"});
  EXPECT_TRUE(Ends(saver, 5000));
  EXPECT_EQ(saver.ExitCode(), 0);
}

}  // namespace
}  // namespace tessal::e2e
