#pragma once
// The saver window's music on Linux: the core's wiring on the media command interpreter,
// on a thread of its own.

#include <memory>

#include "core/saver/saver_session.h"

namespace tessal {
class TessalB;

// The real wiring on the real media interface (audio and the CD drive open only
// when the settings ask for music). The interface lives on a thread of its own, which
// also looks for the music file: a file or a drive that does not answer never holds
// the window, and the end does not wait for it.
std::unique_ptr<SaverMusic> MakeSaverMusic(TessalB& b, SaverTimers& timers);

}  // namespace tessal
