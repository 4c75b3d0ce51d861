/*
 * Supplies the core's threaded saver music with its Linux parts: the media interpreter, the file
 * store and the path separator.
 */
#include "app/saver/saver_music.h"

#include "core/music/saver_music_wiring.h"
#include "core/settings/settings_file.h"
#include "media/mci_interpreter.h"
#include "posix/posix_file_store.h"

namespace tessal {

std::unique_ptr<SaverMusic> MakeSaverMusic(TessalB& b, SaverTimers& timers) {
  // The interpreter is passed as a factory, not an object, so it is built only when the wiring
  // calls the lambda.
  return MakeThreadedSaverMusic(
      b.Settings(), timers,
      {[] { return std::unique_ptr<MediaControl>(std::make_unique<MciInterpreter>()); },
       std::make_shared<PosixFileStore>(), b.Platform().process.PathSeparator()});
}

}  // namespace tessal
