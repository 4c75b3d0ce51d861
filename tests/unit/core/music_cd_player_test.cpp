// The audio CD player on a scripted media interface: the exact commands per tick.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doubles/scripted_media.h"
#include "core/music/background_music.h"

namespace tessal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::ScriptedMedia;

constexpr char kCurrent[] = "status cdaudio current track";
constexpr char kCount[] = "status cdaudio number of tracks";
constexpr char kMode[] = "status cdaudio mode";

// The settings and the media double are declared before the player that is built on them. Tests
// change settings after that and the player follows, so it reads the record at each call.
struct CdPlayer : ::testing::Test {
  SettingsRecord settings;
  ScriptedMedia media;
  TessalBgm bgm{settings, media};

  // A three-track disc, playing `track` (or stopped there).
  void Disc(const std::string& track, const std::string& mode) {
    media.Say(kCurrent, track);
    media.Say(kCount, "3");
    media.Say(kMode, mode);
    // Track t starts at "0t:00:00:00", so a play command shows which track was asked for. The
    // digit arithmetic holds for one-digit tracks only.
    for (int t = 1; t <= 3; ++t)
      media.Say("status cdaudio position track " + std::to_string(t), std::string{'0', static_cast<char>('0' + t)} + ":00:00:00");
    // The tracks just outside the disc fail with 282, which the player turns into the text
    // "Error:282".
    media.Fail("status cdaudio position track 0", 282);
    media.Fail("status cdaudio position track 4", 282);
    media.Fail("status cdaudio position track -1", 282);
  }
  // Returns the commands of this tick alone. The player itself is not reset, so CdMonitorOn and
  // earlier answers carry over from tick to tick.
  std::vector<std::string> Tick() {
    media.sent.clear();
    bgm.CdMonitor();
    return media.Commands();
  }
};

TEST_F(CdPlayer, OpenAndStopAreDirectSends) {
  bgm.CdOpen();
  bgm.CdStop();
  EXPECT_THAT(media.Commands(), ElementsAre("open cdaudio", "set cdaudio time format tmsf",
                                            "stop cdaudio", "close cdaudio"));
  // Opening and stopping pass no reply buffer, unlike the status queries.
  for (const auto& s : media.sent) {
    EXPECT_FALSE(s.hasReply);
    EXPECT_EQ(s.replyLength, 0u);
  }
}

// Each of the two track queries can end the tick: after a failure nothing more is sent and
// CdMonitorOn is 0.
TEST_F(CdPlayer, NoDiscSwitchesTheWatcherOff) {
  media.Fail(kCurrent, 276);
  EXPECT_THAT(Tick(), ElementsAre(kCurrent));
  EXPECT_EQ(bgm.CdMonitorOn, 0);

  // Scripting the disc again replaces the failure set above, so this tick gets as far as the track
  // count.
  Disc("1", "stopped");
  media.Fail(kCount, 276);
  EXPECT_THAT(Tick(), ElementsAre(kCurrent, kCount));
  EXPECT_EQ(bgm.CdMonitorOn, 0);
}

TEST_F(CdPlayer, WholeDiscRestartsOnlyWhenStopped) {
  Disc("3", "stopped");
  EXPECT_THAT(Tick(), ElementsAre(kCurrent, kCount, kMode, "play cdaudio"));
  EXPECT_EQ(bgm.CdMonitorOn, -1);
  // The mode query asks with a length of 255, not the 512 that GetMciReply uses.
  EXPECT_EQ(media.sent[2].replyLength, 255u);

  // The match is exact in letter case and needs all seven characters, so "Stopped" and "stoppe" do
  // not restart the disc.
  for (const char* mode : {"playing", "paused", "Stopped", "stoppe"}) {
    Disc("3", mode);
    EXPECT_THAT(Tick(), ElementsAre(kCurrent, kCount, kMode)) << mode;
  }
  Disc("3", "stopped and more");  // only the first seven characters count
  EXPECT_THAT(Tick(), ElementsAre(kCurrent, kCount, kMode, "play cdaudio"));
}

// The first tick leaves "stopped" behind as the last mode. If the failed query let it stand, the
// second tick would send a play command.
TEST_F(CdPlayer, ModeQueryThatFailsLeavesNoStaleStopped) {
  Disc("3", "stopped");
  Tick();
  media.Fail(kMode, 276);
  EXPECT_THAT(Tick(), ElementsAre(kCurrent, kCount, kMode));
}

// With track 2 to repeat, track 3 sends the player back to the start of 2, and track 2 is left
// alone while it plays. Once stopped there, it is started again from its own position, not from
// the start of the disc.
TEST_F(CdPlayer, RepeatTrackJumpsBackFromAnyOtherTrack) {
  settings.BgmRepeat = 2;
  Disc("3", "playing");
  EXPECT_THAT(Tick(), ElementsAre(kCurrent, kCount, kMode, "status cdaudio position track 2",
                                  "play cdaudio from 02:00:00:00"));
  Disc("2", "playing");
  EXPECT_THAT(Tick(), ElementsAre(kCurrent, kCount, kMode));
  Disc("2", "stopped");  // the repeat track was the last one and the disc ended
  EXPECT_THAT(Tick(), ElementsAre(kCurrent, kCount, kMode, "status cdaudio position track 2",
                                  "play cdaudio from 02:00:00:00"));
  EXPECT_EQ(bgm.CdMonitorOn, -1);
}

// The failed position query is not checked: its text goes into the play command as it stands. The
// watcher stays on, so the next tick tries again.
TEST_F(CdPlayer, RepeatTrackTheDiscLacksKeepsTrying) {
  settings.BgmRepeat = 7;
  Disc("1", "playing");
  media.Fail("status cdaudio position track 7", 282);
  EXPECT_THAT(Tick(), ElementsAre(kCurrent, kCount, kMode, "status cdaudio position track 7",
                                  "play cdaudio from Error:282"));
  EXPECT_EQ(bgm.CdMonitorOn, -1);
}

// "two" cannot be compared with the repeat track, so the tick breaks off after the mode query and
// switches the watcher off, though the disc is stopped.
TEST_F(CdPlayer, CurrentTrackThatIsNoNumberFailsTheCall) {
  settings.BgmRepeat = 2;
  Disc("two", "stopped");
  EXPECT_THAT(Tick(), ElementsAre(kCurrent, kCount, kMode));
  EXPECT_EQ(bgm.CdMonitorOn, 0);
  // With the whole disc no comparison is made.
  settings.BgmRepeat = 0;
  // The same disc now restarts, and a tick that gets through sets CdMonitorOn back to -1.
  EXPECT_THAT(Tick(), ElementsAre(kCurrent, kCount, kMode, "play cdaudio"));
  EXPECT_EQ(bgm.CdMonitorOn, -1);
}

// The step is added to the current track and the result is queried as it is, even 0, 4 or -1.
// "2.5" with a step of 1 leads to track 3, and an answer that is an error text counts as 0, so a
// step back asks for -1. Neither the track count nor the mode is queried.
TEST_F(CdPlayer, ArrowKeysStepFromTheCurrentTrackWithoutRangeCheck) {
  struct Case {
    const char* current;
    int step;
    const char* query;
    const char* play;
  } cases[] = {
      {"2", 1, "status cdaudio position track 3", "play cdaudio from 03:00:00:00"},
      {"2", -1, "status cdaudio position track 1", "play cdaudio from 01:00:00:00"},
      {"1", -1, "status cdaudio position track 0", "play cdaudio from Error:282"},
      {"3", 1, "status cdaudio position track 4", "play cdaudio from Error:282"},
      {"2.5", 1, "status cdaudio position track 3", "play cdaudio from 03:00:00:00"},
      {"Error:276", -1, "status cdaudio position track -1", "play cdaudio from Error:282"},
  };
  for (const Case& c : cases) {
    Disc(c.current, "playing");
    media.sent.clear();
    if (c.step > 0) bgm.CdPlayNext(); else bgm.CdPlayPrevious();
    EXPECT_THAT(media.Commands(), ElementsAre(kCurrent, c.query, c.play)) << c.current << c.step;
  }
}

// 70000 is above 32767, the largest signed 16-bit value, so it counts as 0 and the step forward
// asks for track 1.
TEST_F(CdPlayer, ArrowKeyOnAnAnswerBeyondSixteenBitsUsesZero) {
  Disc("70000", "playing");
  bgm.CdPlayNext();
  EXPECT_THAT(media.Commands(), ElementsAre(kCurrent, "status cdaudio position track 1",
                                            "play cdaudio from 01:00:00:00"));
}

}  // namespace
}  // namespace tessal
