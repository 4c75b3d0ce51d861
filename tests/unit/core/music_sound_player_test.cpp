// The sound file players and the saver's music wiring on a scripted media interface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/text/cp932.h"
#include "doubles/recording_timers.h"
#include "doubles/scripted_media.h"
#include "core/music/background_music.h"
#include "core/music/saver_music_wiring.h"

namespace tessal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::RecordingTimers;
using test::ScriptedMedia;

// The quotes keep a path with a blank together as one word of the command. Later commands use the
// alias MP3Play and not the path.
constexpr char kOpenMp3[] = "open \"/music/my song.mp3\" type MPEGVideo Alias MP3Play";

struct SoundPlayer : ::testing::Test {
  SettingsRecord settings;
  ScriptedMedia media;
  TessalBgm bgm{settings, media};
};

TEST_F(SoundPlayer, Mp3OpensQuotedThenPlays) {
  settings.BgmFile = "/music/my song.mp3";
  bgm.Mp3Play();
  EXPECT_THAT(media.Commands(), ElementsAre(kOpenMp3, "play MP3Play"));
  EXPECT_FALSE(media.sent[0].hasReply);
}

// The play command depends on the open: after the failure nothing else is sent.
TEST_F(SoundPlayer, Mp3ThatFailsToOpenIsNotPlayed) {
  settings.BgmFile = "/music/my song.mp3";
  media.Fail(kOpenMp3, 275);
  bgm.Mp3Play();
  EXPECT_THAT(media.Commands(), ElementsAre(kOpenMp3));
}

// The whole command is converted, not the path alone, so the expected text is built the same way.
TEST_F(SoundPlayer, Mp3PathTravelsInCodePage932) {
  settings.BgmFile = "/音楽/波.mp3";
  bgm.Mp3Play();
  EXPECT_EQ(media.sent[0].command, Utf8ToCp932("open \"/音楽/波.mp3\" type MPEGVideo Alias MP3Play"));
}

// A name code page 932 cannot hold goes in the marked form, which the interpreter turns
// back into the very bytes; one it holds goes as before.
TEST_F(SoundPlayer, APathCodePage932CannotHoldTravelsMarked) {
  settings.BgmFile = "/m/Café 曲〜.mp3";
  bgm.Mp3Play();
  EXPECT_EQ(media.sent[0].command,
            "open \"<utf-8>/m/Caf%C3%A9%20%E6%9B%B2%E3%80%9C.mp3\" type MPEGVideo Alias MP3Play");
  settings.BgmFile = "/m/Café.wav";
  // Without an output device WavPlay would make no sound call, and there would be no name to look
  // at.
  media.devices = 1;
  bgm.WavPlay();
  ASSERT_EQ(media.sounds.size(), 1u);
  EXPECT_EQ(media.sounds[0].name, "<utf-8>/m/Caf%C3%A9.wav");
}

// Anything but exactly "playing" restarts the file, "Playing" with a capital included. The restart
// is a stop and a play from 0 on the alias; the file is not opened again.
TEST_F(SoundPlayer, Mp3WatcherRestartsUnlessPlaying) {
  media.Say("status MP3Play mode", "playing");
  bgm.Mp3Monitor();
  EXPECT_THAT(media.Commands(), ElementsAre("status MP3Play mode"));
  EXPECT_EQ(media.sent[0].replyLength, 30u);

  for (const char* mode : {"stopped", "Playing", "paused"}) {
    media.sent.clear();
    media.Say("status MP3Play mode", mode);
    bgm.Mp3Monitor();
    EXPECT_THAT(media.Commands(),
                ElementsAre("status MP3Play mode", "stop MP3Play", "play MP3Play from 0"))
        << mode;
  }
  media.sent.clear();
  bgm.Mp3Stop();
  EXPECT_THAT(media.Commands(), ElementsAre("stop MP3Play", "close MP3Play"));
}

TEST_F(SoundPlayer, WavLoopsAsyncOnlyWithAnOutputDevice) {
  settings.BgmFile = "/music/rain.WAV";
  // 0xFFFFFFFF is -1 as a signed number, so it counts as no device, just like 0.
  for (uint32_t none : {0u, 0xFFFFFFFFu}) {  // the count is compared signed
    media.devices = none;
    bgm.WavPlay();
    EXPECT_THAT(media.sounds, IsEmpty());
  }
  media.devices = 2;
  // Stopping goes through the same sound call with no name and flags 0, so it is recorded as a
  // second entry. Wave files send no command strings at all.
  bgm.WavPlay();
  bgm.WavStop();
  ASSERT_EQ(media.sounds.size(), 2u);
  EXPECT_EQ(media.sounds[0].name, "/music/rain.WAV");
  EXPECT_EQ(media.sounds[0].flags, 9u);
  EXPECT_EQ(media.sounds[0].module, 0u);
  EXPECT_EQ(media.sounds[1].name, std::nullopt);
  EXPECT_EQ(media.sounds[1].flags, 0u);
  EXPECT_THAT(media.sent, IsEmpty());
}

// A shorter name comes back whole, and the dot is not looked for: "a.wave" gives AVE, which is no
// known kind.
TEST(FileKindTest, LastThreeCharactersUpperCase) {
  EXPECT_EQ(FileKind("a.wav"), "WAV");
  EXPECT_EQ(FileKind("a.Wav"), "WAV");
  EXPECT_EQ(FileKind("a.mP3"), "MP3");
  EXPECT_EQ(FileKind("a.wave"), "AVE");
  EXPECT_EQ(FileKind("ab"), "AB");
  // The wide ｍ is three bytes in UTF-8 but one character. It stays as it is while the p after it
  // is raised, so the result is not MP3.
  EXPECT_EQ(FileKind("/曲.ｍp3"), "ｍP3");  // characters, not bytes
  EXPECT_EQ(FileKind("音楽"), "音楽");
}

// The music is built on the three members above it, so it must stay the last one: members are
// created in this order and destroyed in reverse.
struct Wiring : ::testing::Test {
  SettingsRecord settings;
  ScriptedMedia media;
  RecordingTimers timers;
  std::unique_ptr<SaverMusic> music = MakeDirectSaverMusic(settings, timers, media);
};

// The ending is compared without letter case. A wave file needs no timer, because the sound call
// loops by itself, while an MP3 file runs timer 1 for its watcher. Other endings start nothing,
// and their stop sends no sound call either.
TEST_F(Wiring, FileEndingChoosesThePlayerAndTimer) {
  struct Case {
    const char* file;
    bool wav;
    bool mp3;
  } cases[] = {{"/m/a.wav", true, false}, {"/m/a.Wav", true, false}, {"/m/a.WAV", true, false},
               {"/m/a.mp3", false, true}, {"/m/a.MP3", false, true}, {"/m/a.wave", false, false},
               {"/m/a.mid", false, false}, {"", false, false}};
  settings.BgmKind = 2;
  for (const Case& c : cases) {
    media.sent.clear();
    media.sounds.clear();
    // Resets the record in place, so the music keeps working on the same object and a timer from
    // the row before cannot be mistaken for this row's.
    timers = {};
    settings.BgmFile = c.file;
    music->MusicStart();
    EXPECT_EQ(media.sounds.size(), c.wav ? 1u : 0u) << c.file;
    EXPECT_EQ(!media.sent.empty(), c.mp3) << c.file;
    EXPECT_EQ(timers.timer1, c.mp3) << c.file;
    EXPECT_FALSE(timers.timer2);
    music->MusicStop();
    // A wave file counts two sound calls by now, one to play and one to stop.
    EXPECT_EQ(media.sounds.size(), c.wav ? 2u : 0u) << c.file;
    if (c.mp3) {
      EXPECT_EQ(media.Commands().back(), "close MP3Play");
    }
  }
}

// MusicStart runs the timer whether or not the file opened. On the tick the failed status query is
// not "playing", so stop and play are sent even though nothing is open.
TEST_F(Wiring, Mp3ThatFailsToOpenStillTicks) {
  settings.BgmKind = 2;
  settings.BgmFile = "/gone.mp3";
  media.Fail("open \"/gone.mp3\" type MPEGVideo Alias MP3Play", 275);
  media.Fail("status MP3Play mode", 263);
  music->MusicStart();
  EXPECT_TRUE(timers.timer1);
  media.sent.clear();
  music->Timer1Tick();
  EXPECT_THAT(media.Commands(),
              ElementsAre("status MP3Play mode", "stop MP3Play", "play MP3Play from 0"));
}

// KeyRule returns true when the music has used the key. With the CD chosen, the left and right
// arrows (37 and 39) send their commands at once, and other keys are still refused.
TEST_F(Wiring, ArrowKeysAreTakenOnlyForTheCd) {
  for (int16_t kind : {int16_t{0}, int16_t{2}, int16_t{7}}) {
    settings.BgmKind = kind;
    EXPECT_FALSE(music->KeyRule(37));
    EXPECT_FALSE(music->KeyRule(39));
  }
  EXPECT_THAT(media.sent, IsEmpty());
  settings.BgmKind = 1;
  EXPECT_TRUE(music->KeyRule(37));
  EXPECT_EQ(media.sent.front().command, "status cdaudio current track");
  EXPECT_TRUE(music->KeyRule(39));
  EXPECT_FALSE(music->KeyRule(13));
  EXPECT_FALSE(music->KeyRule(38));
}

// MusicStop tells by the running timer whether the CD is still to be stopped. A watcher that has
// switched itself off has cleared timer 2, so no stop or close follows.
TEST_F(Wiring, CdWatcherThatSwitchesItselfOffSendsNothingAtTheEnd) {
  settings.BgmKind = 1;
  music->MusicStart();
  EXPECT_THAT(media.Commands(), ElementsAre("open cdaudio", "set cdaudio time format tmsf"));
  EXPECT_TRUE(timers.timer2);
  EXPECT_FALSE(timers.timer1);

  media.Say("status cdaudio current track", "1");
  media.Say("status cdaudio number of tracks", "3");
  music->Timer2Tick();
  EXPECT_TRUE(timers.timer2);

  // The failed query makes CdMonitor switch itself off, and the tick passes that on to the timer.
  media.Fail("status cdaudio current track", 276);
  music->Timer2Tick();
  EXPECT_FALSE(timers.timer2);
  media.sent.clear();
  music->MusicStop();
  EXPECT_THAT(media.sent, IsEmpty());
}

TEST_F(Wiring, CdStopsWhileTheWatcherRuns) {
  settings.BgmKind = 1;
  music->MusicStart();
  // Drops the two opening commands, so that only those of the stop are compared.
  media.sent.clear();
  music->MusicStop();
  EXPECT_FALSE(timers.timer2);
  EXPECT_THAT(media.Commands(), ElementsAre("stop cdaudio", "close cdaudio"));
}

// The file is a playable MP3 name, so it is the kind alone that keeps the music silent and both
// timers off.
TEST_F(Wiring, OtherKindsPlayNothing) {
  for (int16_t kind : {int16_t{0}, int16_t{3}, int16_t{-1}}) {
    settings.BgmKind = kind;
    settings.BgmFile = "/m/a.mp3";
    music->MusicStart();
    music->MusicStop();
  }
  EXPECT_THAT(media.sent, IsEmpty());
  EXPECT_THAT(media.sounds, IsEmpty());
  EXPECT_FALSE(timers.timer1 || timers.timer2);
}

}  // namespace
}  // namespace tessal
