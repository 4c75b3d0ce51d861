// Every seat's keys reach the saver, and the compositor's own key bindings do not fire
// while it runs.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include "support/e2e.h"
#include "support/headless_sway.h"
#include "support/ring_survey.h"

namespace tessal::e2e {
namespace {

constexpr QSize kSize(800, 600);

// The seat that holds the virtual keyboard, empty while there is none.
QString SeatOfVirtualKeyboard(const HeadlessSway& sway) {
  const QJsonArray seats = QJsonDocument::fromJson(sway.Msg({"-t", "get_seats"})).array();
  for (const auto& seat : seats)
    for (const auto& device : seat.toObject().value("devices").toArray())
      if (device.toObject().value("identifier").toString() == "0:0:virtual_keyboard")
        return seat.toObject().value("name").toString();
  return {};
}

// The saver up: its waves move on the output.
void WaitForSaver(const HeadlessSway& sway, Child& saver, const QImage& before) {
  ASSERT_TRUE(WaitFor(
      [&] {
        return !saver.Running() ||
               SameFraction(sway.Grim().convertToFormat(QImage::Format_RGB32), before) < 0.95;
      },
      15000));
  ASSERT_TRUE(saver.Running()) << saver.StdErr().toStdString();
}

class WaylandSeatsE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveSway()) GTEST_SKIP() << "sway, grim or wtype is not installed";
  }
  TessalCopy copy_;
};

// A second seat made before the saver starts, with the virtual keyboard on it: its key
// ends the saver.
TEST_F(WaylandSeatsE2E, AKeyOnASecondSeatEndsTheSaver) {
  HeadlessSway sway(kSize, CoordinateImage(kSize.width(), kSize.height()));
  ASSERT_TRUE(sway.Ok());
  int status = -1;
  sway.Msg({"seat", "seat1", "fallback", "false"}, &status);
  ASSERT_EQ(status, 0);
  const QImage before = sway.Grim().convertToFormat(QImage::Format_RGB32);
  auto saver = sway.Start(copy_.Exe(), {"/s"});
  ASSERT_NO_FATAL_FAILURE(WaitForSaver(sway, *saver, before));

  // wtype's keyboard waits 3 s before its key; it joins one seat (the newest, here),
  // and is moved onto seat1 where it did not.
  auto typing = sway.Start("wtype", {"-s", "3000", "x"});
  ASSERT_TRUE(WaitFor([&] { return !SeatOfVirtualKeyboard(sway).isEmpty(); }, 10000));
  if (SeatOfVirtualKeyboard(sway) != "seat1") {
    sway.Msg({"seat", "seat1", "attach", "0:0:virtual_keyboard"}, &status);
    ASSERT_EQ(status, 0);
  }
  ASSERT_EQ(SeatOfVirtualKeyboard(sway), "seat1");
  ASSERT_TRUE(typing->Running()) << "the key went before the keyboard moved";

  ASSERT_TRUE(typing->WaitForExit(15000));
  EXPECT_TRUE(saver->WaitForExit(5000)) << "a key on seat1 did not end the saver";
  EXPECT_EQ(saver->ExitCode(), 0);
}

// `bindsym u` runs a command in sway; with the saver's surface focused the key goes to the
// saver instead (it ends), and the binding does not run. Keys after the saver has gone are
// the compositor's again.
TEST_F(WaylandSeatsE2E, TheCompositorsKeyBindingsAreHeldBackWhileTheSaverRuns) {
  const QString bound = "/bound-by-u", after = "/bound-by-v";
  // The runtime folder is only known once sway runs: the command names it through its
  // own environment.
  HeadlessSway sway(kSize, CoordinateImage(kSize.width(), kSize.height()),
                    "bindsym u exec touch \"$XDG_RUNTIME_DIR" + bound + "\"\n"
                    "bindsym v exec touch \"$XDG_RUNTIME_DIR" + after + "\"\n");
  ASSERT_TRUE(sway.Ok());
  const QImage before = sway.Grim().convertToFormat(QImage::Format_RGB32);
  auto saver = sway.Start(copy_.Exe(), {"/s"});
  ASSERT_NO_FATAL_FAILURE(WaitForSaver(sway, *saver, before));

  ASSERT_EQ(sway.Type({"u"}), 0);
  EXPECT_TRUE(saver->WaitForExit(5000)) << "the compositor took the key";
  // The second binding runs once the saver is gone; the first ran before it, if at all.
  ASSERT_EQ(sway.Type({"v"}), 0);
  EXPECT_TRUE(WaitFor([&] { return QFile::exists(sway.Runtime() + after); }, 10000));
  EXPECT_FALSE(QFile::exists(sway.Runtime() + bound)) << "sway's binding ran under the saver";
}

}  // namespace
}  // namespace tessal::e2e
