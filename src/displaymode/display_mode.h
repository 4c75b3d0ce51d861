#pragma once
// The display mode: the waves drawn into a window that another screen-saver daemon
// owns, with the music of the settings file, until the daemon ends it.

namespace tessal {

// The whole program: returns the exit status (0 ended normally, 1 no display or no
// usable window, 2 bad arguments).
int RunDisplayMode(int argc, char** argv);

}  // namespace tessal
