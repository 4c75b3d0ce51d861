// The saver's music as Tessal.scr wires it (under Wine): every winmm call on one thread
// of its own, never the caller's; MP3 reported "playing" to the watcher and started
// again after its end, a WAV looped, a music file that is not there (or is a folder)
// leaving the music silent, as the file store answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/music/saver_music_wiring.h"
#include "core/settings/settings_file.h"
#include "core/text/cp932.h"
#include "doubles/recording_timers.h"
#include "win32/media_control.h"
#include "win32/win32_file_store.h"
#include "win32/wide_text.h"
#include "win32/windows_api.h"
#include "wine_path.h"

namespace tessal::win32 {
namespace {

using Clock = std::chrono::steady_clock;

struct Call {
  DWORD thread;
  std::string command;  // UTF-8; "PlaySound NAME" or "PlaySound" for the sounds
  std::string reply;
};

// The calls that reached winmm, from whichever thread made them.
struct CallLog {
  std::mutex m;
  std::vector<Call> calls;
  void Add(Call c) {
    std::lock_guard lock(m);
    calls.push_back(std::move(c));
  }
  std::vector<Call> Copy() {
    std::lock_guard lock(m);
    return calls;
  }
};

// Winmm itself, each call written down.
class Recorded final : public MediaControl {
 public:
  explicit Recorded(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  uint32_t mciSendStringA(std::string_view command, char* reply, uint32_t length, uintptr_t cb) override {
    const uint32_t e = real_.mciSendStringA(command, reply, length, cb);
    log_->Add({GetCurrentThreadId(), Cp932ToUtf8(command), reply && length ? reply : ""});
    return e;
  }
  bool mciGetErrorStringA(uint32_t code, char* buffer, uint32_t length) override {
    return real_.mciGetErrorStringA(code, buffer, length);
  }
  uint32_t waveOutGetNumDevs() override { return real_.waveOutGetNumDevs(); }
  bool PlaySoundA(const char* name, uintptr_t module, uint32_t flags) override {
    const bool ok = real_.PlaySoundA(name, module, flags);
    log_->Add({GetCurrentThreadId(), name ? "PlaySound " + Cp932ToUtf8(name) : "PlaySound", ok ? "ok" : "failed"});
    return ok;
  }

 private:
  std::shared_ptr<CallLog> log_;
  Win32MediaControl real_;
};

struct MusicThread : ::testing::Test {
  SettingsRecord settings;
  test::RecordingTimers timers;
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();

  std::unique_ptr<SaverMusic> Music(const std::string& file) {
    settings.SetMusic(MusicKind::File);
    settings.BgmFile = file;
    return MakeThreadedSaverMusic(
        settings, timers,
        {[log = log] { return std::unique_ptr<MediaControl>(std::make_unique<Recorded>(log)); },
         std::make_shared<Win32FileStore>(), '\\'});
  }
  // Waits (ticking Timer1 every 200 ms when asked) until the calls so far satisfy `done`.
  template <typename F>
  bool Until(int ms, F done, SaverMusic* tick = nullptr) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done(log->Copy())) {
      if (Clock::now() >= end) return false;
      if (tick) tick->Timer1Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
  }
  // Every call came from one thread, and not this one.
  void ExpectOneOtherThread() {
    const std::vector<Call> calls = log->Copy();
    ASSERT_FALSE(calls.empty());
    for (const Call& c : calls) {
      EXPECT_NE(c.thread, GetCurrentThreadId()) << c.command << " ran on the caller's thread";
      EXPECT_EQ(c.thread, calls.front().thread) << c.command << " ran on another thread";
    }
  }
};

size_t Find(const std::vector<Call>& calls, size_t from, const std::string& command,
            const char* replyStart = nullptr) {
  for (size_t i = from; i < calls.size(); ++i)
    if (calls[i].command == command && (!replyStart || calls[i].reply.rfind(replyStart, 0) == 0)) return i;
  return std::string::npos;
}

TEST_F(MusicThread, AnMp3PlaysIsStartedAgainAfterItsEndAndClosesOffTheCallersThread) {
  const std::string file = WinePath("TESSAL_TEST_MP3");
  ASSERT_FALSE(file.empty()) << "TESSAL_TEST_MP3 names no file";
  auto music = Music(file);
  music->MusicStart();
  EXPECT_TRUE(timers.timer1);
  const std::string status = "status MP3Play mode";
  // Playing, then (the file lasts a second) ended and started again by the watcher.
  EXPECT_TRUE(Until(15000, [&](const std::vector<Call>& c) {
    const size_t playing = Find(c, 0, status, "playing");
    if (playing == std::string::npos) return false;
    const size_t again = Find(c, playing, "play MP3Play from 0");
    return again != std::string::npos && Find(c, again, status, "playing") != std::string::npos;
  }, music.get())) << "the MP3 never played, ended and played again";
  music->MusicStop();
  EXPECT_TRUE(Until(5000, [&](const std::vector<Call>& c) { return Find(c, 0, "close MP3Play") != std::string::npos; }));
  music.reset();
  ExpectOneOtherThread();
}

TEST_F(MusicThread, AWavLoopsAndStopsOffTheCallersThread) {
  const std::string file = WinePath("TESSAL_TEST_WAV");
  ASSERT_FALSE(file.empty());
  auto music = Music(file);
  music->MusicStart();
  EXPECT_TRUE(Until(10000, [&](const std::vector<Call>& c) {
    return Find(c, 0, "PlaySound " + file, "ok") != std::string::npos;
  })) << "the WAV was not played";
  music->MusicStop();
  EXPECT_TRUE(Until(5000, [&](const std::vector<Call>& c) { return Find(c, 0, "PlaySound", "ok") != std::string::npos; }));
  music.reset();
  ExpectOneOtherThread();
}

// The file store's answer decides, with the separator the settings may end in.
TEST_F(MusicThread, OnlyAFileThatOpensIsPlayed) {
  const std::string mp3 = WinePath("TESSAL_TEST_MP3");
  ASSERT_FALSE(mp3.empty());
  const std::string here = mp3.substr(0, mp3.find_last_of('\\'));
  const std::string japanese = here + "\\\xe6\xb3\xa2.mp3";  // 波.mp3
  const std::string folder = here + "\\folder.mp3";
  ASSERT_TRUE(CopyFileW(Wide(mp3).c_str(), Wide(japanese).c_str(), FALSE));
  CreateDirectoryW(Wide(folder).c_str(), nullptr);
  const struct {
    std::string path;
    bool opens;
  } cases[] = {{mp3, true},        {mp3 + "\\", true},     {japanese, true},
               {folder, false},    {folder + "\\", false}, {here + "\\no-such.mp3", false},
               {"", false},        {"\\", false}};
  Win32FileStore files;
  for (const auto& c : cases) {
    EXPECT_EQ(TessalB::FileExistsWith(files, c.path, '\\'), c.opens) << c.path;
    // A name the store refuses leaves the music silent: nothing reaches winmm.
    if (!c.opens && c.path.size() > 1) {
      auto music = Music(c.path);
      music->MusicStart();
      music->MusicStop();
      music.reset();
      EXPECT_TRUE(log->Copy().empty()) << c.path << " reached winmm";
    }
  }
  RemoveDirectoryW(Wide(folder).c_str());
  DeleteFileW(Wide(japanese).c_str());
}

}  // namespace
}  // namespace tessal::win32
