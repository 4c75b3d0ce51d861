#pragma once
// The saver's music wiring: which player starts, the two watcher timers, the arrow keys
// that skip CD tracks, and the stop at the end, on the core's TessalBgm.

#include <chrono>
#include <functional>
#include <memory>

#include "core/saver/saver_session.h"
#include "core/settings/settings_record.h"
#include "platform/file_store.h"
#include "platform/media_control.h"

namespace tessal {

// What the music thread plays with. The media interface is made on that thread, used
// there and torn down there (some systems' media commands belong to the thread that
// opened them); the file store answers whether the music file is there.
struct MusicThreadPlatform {
  std::function<std::unique_ptr<MediaControl>()> makeMedia;
  std::shared_ptr<FileStore> files;
  char separator = '/';
};

// The wiring as the saver holds it.
class SaverMusicWiring : public SaverMusic {
 public:
  // True once every call made so far has run, waiting at most `wait`: false while a
  // file or a device still holds the music thread.
  virtual bool Settled(std::chrono::milliseconds wait) = 0;
};

// Every media call, the look for the music file included, on a thread of its own: a
// file or a device that does not answer never holds the window, and the end does not
// wait for it. `settings` must outlive the wiring; the thread keeps its own copy.
std::unique_ptr<SaverMusicWiring> MakeThreadedSaverMusic(const SettingsRecord& settings,
                                                         SaverTimers& timers,
                                                         MusicThreadPlatform platform);

// The same wiring calling at once on a media interface the caller keeps alive.
std::unique_ptr<SaverMusicWiring> MakeDirectSaverMusic(const SettingsRecord& settings,
                                                       SaverTimers& timers, MediaControl& media);

}  // namespace tessal
