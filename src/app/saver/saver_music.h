#pragma once
// The saver window's music wiring: which player starts at load, the two watcher timers,
// the arrow keys that skip CD tracks, and the stop at the end.

#include <memory>

#include "core/saver/saver_session.h"

namespace tessal {
class TessalB;
class MediaControl;
struct SettingsRecord;

// The real wiring on the real media interface (audio and the CD drive open only
// when the settings ask for music). The interface lives on a thread of its own, which
// also looks for the music file: a file or a drive that does not answer never holds
// the window, and the end does not wait for it.
std::unique_ptr<SaverMusic> MakeSaverMusic(TessalB& b, SaverTimers& timers);

// The same wiring on a media interface the caller keeps alive.
std::unique_ptr<SaverMusic> MakeSaverMusicOn(const SettingsRecord& settings, SaverTimers& timers,
                                             MediaControl& media);

}  // namespace tessal
