#pragma once
// What every saver window does with a key and at its end, on any display system: the key
// rule of the music first, then EndSaver's steps before the unload (music stop, the
// saver flag after /s, screen saving on). Each step runs resume-next: one that fails is
// skipped and the next runs.

#include <exception>

namespace tessal {

class TessalB;
class SaverMusic;

// Runs one step of a resume-next handler: a step that fails is skipped.
template <typename F>
void Step(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

// Whether the music takes the key (the arrows while an audio CD plays); false without
// music.
bool MusicTakesKey(SaverMusic* music, int virtualKey);

// EndSaver up to the unload: music stop, SetSaverStopped(true) when the mode letter is
// "S", SPI_SETSCREENSAVEACTIVE on.
void EndSaverSteps(TessalB& b, SaverMusic* music);

}  // namespace tessal
