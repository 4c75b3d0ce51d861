// The saver's music on winmm itself (under Wine): MP3 through mciSendStringW reports
// "playing" to the saver's watcher and starts again after its end; a WAV loops through
// PlaySound; an audio CD without a drive leaves the watcher off at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/music/background_music.h"
#include "core/text/cp932.h"
#include "win32/media_control.h"
#include "wine_path.h"

namespace tessal::win32 {
namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
bool Within(int ms, F done) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The mode of the MP3 device, under the alias the music opens it with.
std::string Mode(Win32MediaControl& media, const char* alias) {
  char reply[128] = {};
  media.mciSendStringA(Utf8ToCp932(std::string("status ") + alias + " mode"), reply, sizeof reply, 0);
  return reply;
}

TEST(Music, Mp3PlaysAndTheWatcherStartsItAgainAfterItsEnd) {
  const std::string file = WinePath("TESSAL_TEST_MP3");
  ASSERT_FALSE(file.empty()) << "TESSAL_TEST_MP3 names no file";
  SettingsRecord s;
  s.SetMusic(MusicKind::File);
  s.BgmFile = file;
  Win32MediaControl media;
  TessalBgm bgm(s, media);
  bgm.Mp3Play();
  EXPECT_TRUE(Within(10000, [&] { return bgm.Mp3IsPlaying(); })) << "mode: " << Mode(media, "MP3Play");
  const auto playing = Clock::now();
  // The file lasts a second: it ends, and the watcher starts it from the beginning.
  EXPECT_TRUE(Within(10000, [&] { return Mode(media, "MP3Play").rfind("playing", 0) != 0; }))
      << "the MP3 never ended";
  EXPECT_GT(Clock::now() - playing, std::chrono::milliseconds(700)) << "it ended before its second was over";
  bgm.Mp3Monitor();
  EXPECT_TRUE(Within(5000, [&] { return bgm.Mp3IsPlaying(); })) << "not started again: " << Mode(media, "MP3Play");
  bgm.Mp3Stop();
  char reply[64] = {};
  EXPECT_NE(media.mciSendStringA("status MP3Play mode", reply, sizeof reply, 0), 0u) << "still open after the stop";
}

// A Japanese file name reaches winmm whole: the command's code page 932 text becomes
// UTF-16, whatever the Windows locale.
TEST(Music, AnMp3WithAJapaneseNamePlays) {
  const std::string file = WinePath("TESSAL_TEST_MP3");
  ASSERT_FALSE(file.empty());
  const std::string named = file.substr(0, file.find_last_of('\\') + 1) + "\xe6\xb3\xa2\xe3\x81\xae\xe9\x9f\xb3.mp3";  // 波の音
  const std::wstring from(file.begin(), file.end());
  const int n = MultiByteToWideChar(CP_UTF8, 0, named.c_str(), -1, nullptr, 0);
  std::wstring to(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, named.c_str(), -1, to.data(), n);
  ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE));
  SettingsRecord s;
  s.SetMusic(MusicKind::File);
  s.BgmFile = named;
  Win32MediaControl media;
  TessalBgm bgm(s, media);
  bgm.Mp3Play();
  EXPECT_TRUE(Within(10000, [&] { return bgm.Mp3IsPlaying(); })) << "mode: " << Mode(media, "MP3Play");
  bgm.Mp3Stop();
  DeleteFileW(to.c_str());
}

TEST(Music, AWavLoopsThroughPlaySoundAndStops) {
  const std::string file = WinePath("TESSAL_TEST_WAV");
  ASSERT_FALSE(file.empty());
  Win32MediaControl media;
  ASSERT_GT(media.waveOutGetNumDevs(), 0u) << "no audio output (the test run starts a sound server)";
  EXPECT_TRUE(media.PlaySoundA(Utf8ToCp932(file).c_str(), 0, kSndAsync | kSndLoop | kSndFilename));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(media.PlaySoundA(nullptr, 0, 0));
  // A file that is not there is refused (asked for in the foreground, so the answer says so).
  EXPECT_FALSE(media.PlaySoundA("Z:\\no\\such\\file.wav", 0, kSndFilename | kSndNoDefault));
}

TEST(Music, ACdWithoutADriveLeavesTheWatcherOffAtOnce) {
  SettingsRecord s;
  s.SetMusic(MusicKind::Cd);
  Win32MediaControl media;
  TessalBgm bgm(s, media);
  const auto start = Clock::now();
  bgm.CdOpen();
  bgm.CdMonitor();
  EXPECT_EQ(bgm.CdMonitorOn, 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

TEST(Music, ErrorTextsComeBackInCodePage932) {
  Win32MediaControl media;
  char reply[64] = {};
  const uint32_t e = media.mciSendStringA("open cdaudio", reply, sizeof reply, 0);
  ASSERT_NE(e, 0u);
  char text[256] = {};
  EXPECT_TRUE(media.mciGetErrorStringA(e, text, sizeof text));
  EXPECT_GT(std::string(text).size(), 0u);
  char tiny[4] = {};
  EXPECT_TRUE(media.mciGetErrorStringA(e, tiny, sizeof tiny));
  EXPECT_LE(std::string(tiny).size(), 3u);
}

}  // namespace
}  // namespace tessal::win32
