/*
 * Handles the saver's end: music first, then the stopped mark in S mode only, then the system's
 * screen saver switched active again.
 */
#include "app/saver/saver_ending.h"

#include "app/saver/saver_music.h"
#include "core/settings_file.h"
#include "platform/system_parameters.h"

namespace tessal {

// Without music no key is taken; the null test precedes KeyRule.
bool MusicTakesKey(SaverMusic* music, int virtualKey) {
  bool taken = false;
  Step([&] { taken = music && music->KeyRule(virtualKey); });
  return taken;
}

void EndSaverSteps(TessalB& b, SaverMusic* music) {
  Step([&] { if (music) music->MusicStop(); });
  Step([&] {
    if (TessalB::ModeLetter(b.Platform().process.ArgumentText()) == "S") b.SetSaverStopped(true);
  });
  Step([&] { b.Platform().system.SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0); });
}

}  // namespace tessal
