/*
 * Drives a SaverSession with fakes that write each call into one shared log, so a test checks both
 * what happened and in which order. A session is first given its music, then started, and only
 * then does StartMusic have an effect. Keys go to the music first; one it does not take ends the
 * saver, as a button does, while pointer motion does not. Ending stops music that was started,
 * makes the system parameter calls and last tells the host the status. The final test covers the
 * values set up for the wave before it runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/saver/saver_session.h"
#include "core/settings/settings_record.h"
#include "doubles/fake_saver_music.h"
#include "doubles/fake_system_parameters.h"
#include "doubles/log.h"

namespace tessal {
namespace {

using test::FakeSaverHost;
using test::FakeSaverMusic;
using test::FakeSystem;
using test::Log;

constexpr int kLeft = 37, kRight = 39, kEscape = 27, kA = 65;
// The full trace of an end with music playing and the saver mode set. The order matters to the
// comparisons: the host is told last, after the music and the system calls.
const Log kEnd{"MusicStop", "SPI 97 0 null 0", "SPI 17 1 null 0", "end 0"};

struct Input {
  enum Kind { Key, Button, Motion } kind;
  int vk = 0;
};

// The log is declared before the fakes because members are built in this order and both take it in
// their constructors. The session comes last, so it is destroyed first, while host and system
// still exist.
struct Rig {
  explicit Rig(std::vector<int> taken = {}, bool withMusic = true, SaverEnding ending = {})
      : system(log), host(log) {
    // An ending without a system is replaced here, so a session with no system cannot be made
    // through Rig; EndingRestoresWhatItsModeChanged builds its own.
    if (!ending.system) ending = SaverEnding{&system, true};
    session = std::make_unique<SaverSession>(host, ending);
    if (withMusic) {
      auto m = std::make_unique<FakeSaverMusic>(log, std::move(taken));
      // The session takes ownership below; this plain pointer lets a test change the fake
      // afterwards and is valid only as long as the session keeps the music.
      this->music = m.get();
      session->SetMusic(std::move(m));
    }
  }
  // Loaded, photograph shown: the music plays.
  Rig& Playing() {
    session->Start();
    session->StartMusic();
    // Drops the MusicStart entry, so the log then holds only what the test's own inputs cause.
    log.clear();
    return *this;
  }
  void Send(const Input& in) {
    switch (in.kind) {
      case Input::Key: session->KeyDown(in.vk); break;
      case Input::Button: session->ButtonDown(); break;
      case Input::Motion: session->PointerMoved(); break;
    }
  }
  Log log;
  FakeSystem system;
  FakeSaverHost host;
  FakeSaverMusic* music = nullptr;
  std::unique_ptr<SaverSession> session;
};

Log With(std::initializer_list<std::string> first, const Log& rest) {
  Log l(first);
  l.insert(l.end(), rest.begin(), rest.end());
  return l;
}

TEST(SaverSession, InputRules) {
  struct Case {
    const char* name;
    std::vector<int> taken;  // the keys the music takes (the arrows while a CD plays)
    std::vector<Input> inputs;
    Log want;
    bool running;
  };
  // In the last case the Escape after the button leaves no "KeyRule 27" in the log: once ended,
  // the session does not even ask the music about a key.
  const Case cases[] = {
      {"motion never ends", {}, {{Input::Motion}, {Input::Motion}}, {}, true},
      {"any key ends without a CD", {}, {{Input::Key, kLeft}}, With({"KeyRule 37"}, kEnd), false},
      {"arrows skip tracks while the CD plays",
       {kLeft, kRight},
       {{Input::Key, kLeft}, {Input::Key, kRight}, {Input::Motion}},
       {"KeyRule 37", "KeyRule 39"},
       true},
      {"another key ends while the CD plays",
       {kLeft, kRight},
       {{Input::Key, kRight}, {Input::Key, kA}},
       With({"KeyRule 39", "KeyRule 65"}, kEnd),
       false},
      {"a button ends", {kLeft}, {{Input::Motion}, {Input::Button}}, kEnd, false},
      {"only the first end counts",
       {},
       {{Input::Button}, {Input::Key, kEscape}, {Input::Button}},
       kEnd,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.taken);
    r.Playing();
    for (const Input& in : c.inputs) r.Send(in);
    EXPECT_EQ(r.log, c.want);
    EXPECT_EQ(r.session->Running(), c.running);
  }
}

// The left arrow is a key this music takes, so without the failure the saver would go on running.
// The rule is still logged, since it was asked before it failed.
TEST(SaverSession, AKeyRuleThatFailsLetsTheKeyEndTheSaver) {
  Rig r({kLeft});
  r.Playing();
  r.music->failKeys = true;
  r.session->KeyDown(kLeft);
  EXPECT_EQ(r.log, With({"KeyRule 37"}, kEnd));
}

// Each part of the end depends on its own condition: MusicStop on music that was started, SPI 97
// on the saver mode, both SPI calls on there being a system. The closing "end 0" comes in every
// case, even when stopping the music fails.
TEST(SaverSession, EndingRestoresWhatItsModeChanged) {
  struct Case {
    const char* name;
    bool music, started, saverMode, noSystem, failStop;
    Log want;
  };
  const Case cases[] = {
      {"/s with music", true, true, true, false, false, kEnd},
      {"tried out: the saver flag was never set", true, true, false, false, false,
       {"MusicStop", "SPI 17 1 null 0", "end 0"}},
      {"music that never started is not stopped", true, false, true, false, false,
       {"SPI 97 0 null 0", "SPI 17 1 null 0", "end 0"}},
      {"no music", false, true, true, false, false, {"SPI 97 0 null 0", "SPI 17 1 null 0", "end 0"}},
      {"a stop that fails is skipped", true, true, true, false, true, kEnd},
      {"the display mode has no flags", true, true, true, true, false, {"MusicStop", "end 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    FakeSystem system(log);
    FakeSaverHost host(log);
    SaverSession session(host, c.noSystem ? SaverEnding{} : SaverEnding{&system, c.saverMode});
    auto music = std::make_unique<FakeSaverMusic>(log, std::vector<int>{});
    music->failStop = c.failStop;
    if (c.music) session.SetMusic(std::move(music));
    session.Start();
    if (c.started) session.StartMusic();
    // Only some cases start the music, so its entry is removed and the wanted logs list the end
    // alone.
    std::erase(log, "MusicStart");
    session.EndSaver();
    EXPECT_EQ(log, c.want);
    EXPECT_FALSE(session.Running());
  }
}

TEST(SaverSession, TheMusicStartsOnceAndOnlyWhileTheSaverRuns) {
  Rig r;
  r.session->StartMusic();  // before the load is done
  EXPECT_TRUE(r.log.empty());
  r.session->Start();
  r.session->StartMusic();
  r.session->StartMusic();
  r.session->Timer1Tick();
  r.session->Timer2Tick();
  EXPECT_EQ(r.log, (Log{"MusicStart", "Timer1Tick", "Timer2Tick"}));

  // Music asked for after the end must not start, as nothing would stop it again: "end 0" stays
  // the last entry.
  Rig ended;
  ended.session->Start();
  ended.session->KeyDown(kEscape);
  ended.session->StartMusic();
  EXPECT_EQ(std::count(ended.log.begin(), ended.log.end(), "MusicStart"), 0);
  EXPECT_EQ(ended.log.back(), "end 0");
}

TEST(SaverSession, TheEndCarriesTheHostsStatus) {
  Rig r;
  r.Playing();
  r.session->EndSaver(1);
  EXPECT_EQ(r.log.back(), "end 1");
}

TEST(SaverSession, WaveValuesOfTheLoad) {
  struct Case {
    int16_t hold, want;
  };
  // The hold counts steps of 500 frames; one that overflows 16 bits stays as it was.
  for (const Case c : {Case{1, 500}, Case{65, 32500}, Case{66, 66}, Case{0, 0}}) {
    SCOPED_TRACE(c.hold);
    WaveClock clock;
    // Start values other than the expected ones, so that the checks below show the load really
    // resets them.
    clock.Values().Phase = 99;
    clock.Values().SwellCount = 7;
    clock.Values().DistFactor = 3;
    SettingsRecord s;
    s.SwellHold = c.hold;
    s.PhaseStep = 5;
    s.MaxSwell = 30;
    // The converted hold is written back into the record itself, and RunningWaveSettings below
    // reads it from there.
    LoadWaveValues(clock, s);
    EXPECT_EQ(s.SwellHold, c.want);
    EXPECT_EQ(clock.Values().Phase, 0);
    EXPECT_EQ(clock.Values().SwellCount, 0);
    EXPECT_EQ(clock.Values().DistFactor, 1);
    EXPECT_DOUBLE_EQ(clock.Values().AngleFactor, kAngleFactor);
    const WaveSettings w = RunningWaveSettings(s);
    EXPECT_EQ(w.SwellHold, c.want);
    EXPECT_EQ(w.PhaseStep, 5);
    EXPECT_EQ(w.MaxSwell, 30);
  }
}

}  // namespace
}  // namespace tessal
