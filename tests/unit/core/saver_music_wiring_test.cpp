// The saver's music on its thread: the media interface is made and used there, never on
// the caller's thread; the file store's answer decides whether the file plays; Settled
// says whether a call still holds the thread, and the end does not wait for one that does.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/music/saver_music_wiring.h"
#include "doubles/recording_timers.h"
#include "doubles/scripted_media.h"

namespace tessal::test {
namespace {

using namespace std::chrono_literals;

// What the music thread did, seen from the test; its media calls wait while it is shut.
struct Seen {
  std::mutex m;
  std::condition_variable changed;
  bool shut = false;
  std::vector<std::thread::id> threads;  // of every call, the factory's first
  std::vector<std::string> commands;
  std::vector<std::string> asked;  // the paths the file store was asked about

  void Note(std::thread::id t, std::string command = {}) {
    std::unique_lock lock(m);
    threads.push_back(t);
    if (!command.empty()) commands.push_back(std::move(command));
    changed.wait(lock, [&] { return !shut; });
  }
  void Open() {
    std::lock_guard lock(m);
    shut = false;
    changed.notify_all();
  }
};

class SeenMedia final : public ScriptedMedia {
 public:
  explicit SeenMedia(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {
    seen_->Note(std::this_thread::get_id());
  }
  uint32_t mciSendStringA(std::string_view command, char* reply, uint32_t length, uintptr_t cb) override {
    seen_->Note(std::this_thread::get_id(), std::string(command));
    return ScriptedMedia::mciSendStringA(command, reply, length, cb);
  }

 private:
  std::shared_ptr<Seen> seen_;
};

class SeenFiles final : public FileStore {
 public:
  SeenFiles(std::shared_ptr<Seen> seen, bool there) : seen_(std::move(seen)), there_(there) {}
  FileRead Read(const std::string&, size_t) override { return {}; }
  int Write(const std::string&, std::string_view, const std::optional<FileStamp>&) override { return 0; }
  bool OpensAsFile(const std::string& path) override {
    {
      std::lock_guard lock(seen_->m);
      seen_->asked.push_back(path);
    }
    seen_->Note(std::this_thread::get_id());
    return there_;
  }

 private:
  std::shared_ptr<Seen> seen_;
  bool there_;
};

struct ThreadedMusic : ::testing::Test {
  SettingsRecord settings;
  RecordingTimers timers;
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();

  std::unique_ptr<SaverMusicWiring> Music(const std::string& file, bool there) {
    settings.SetMusic(MusicKind::File);
    settings.BgmFile = file;
    return MakeThreadedSaverMusic(
        settings, timers,
        {[s = seen] { return std::unique_ptr<MediaControl>(std::make_unique<SeenMedia>(s)); },
         std::make_shared<SeenFiles>(seen, there), '/'});
  }
};

TEST_F(ThreadedMusic, TheMediaIsMadeAndUsedOnOneThreadOfItsOwn) {
  auto music = Music("/m/a.mp3", true);
  music->MusicStart();
  EXPECT_TRUE(timers.timer1);
  music->Timer1Tick();
  music->MusicStop();
  ASSERT_TRUE(music->Settled(10s));
  std::lock_guard lock(seen->m);
  EXPECT_EQ(seen->asked, std::vector<std::string>{"/m/a.mp3"});
  ASSERT_GE(seen->commands.size(), 2u);
  EXPECT_EQ(seen->commands[0], "open \"/m/a.mp3\" type MPEGVideo Alias MP3Play");
  EXPECT_EQ(seen->commands.back(), "close MP3Play");
  for (const std::thread::id t : seen->threads) {
    EXPECT_NE(t, std::this_thread::get_id());
    EXPECT_EQ(t, seen->threads.front());
  }
}

TEST_F(ThreadedMusic, AFileTheStoreDoesNotFindIsNeverOpened) {
  auto music = Music("/m/a.wav", false);
  music->MusicStart();
  music->MusicStop();
  ASSERT_TRUE(music->Settled(10s));
  std::lock_guard lock(seen->m);
  EXPECT_EQ(seen->asked, std::vector<std::string>{"/m/a.wav"});
  EXPECT_TRUE(seen->commands.empty());
  EXPECT_EQ(settings.BgmFile, "/m/a.wav");  // the thread forgets its own copy only
}

TEST_F(ThreadedMusic, ACallThatHangsLeavesItUnsettledAndTheEndDoesNotWaitForIt) {
  seen->shut = true;
  auto music = Music("/m/a.mp3", true);
  music->MusicStart();
  for (int i = 0; i < 3; ++i) music->Timer1Tick();  // dropped while the thread is held
  EXPECT_FALSE(music->Settled(50ms));
  const auto start = std::chrono::steady_clock::now();
  music->MusicStop();
  music.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the end waited for the music";
  // Let go, the thread left behind finishes what it holds.
  seen->Open();
}

}  // namespace
}  // namespace tessal::test
