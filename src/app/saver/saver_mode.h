#pragma once
// LoadSaverWindow: the saver mode (/s) loads Tessal_S.

namespace tessal {
class TessalB;

// Loads Tessal_S: its whole set-up runs, it is shown and its start timer armed; the
// wave loop begins when the event loop runs.
void LoadSaverWindow(TessalB& b);

}  // namespace tessal
