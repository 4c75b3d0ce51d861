#pragma once
// Standard error carries the program's own one-line messages only: the audio
// libraries' own chatter (SDL's log, ALSA's "cannot find card" lines when there is no
// sound server, mpg123's notes on odd frame headers) is switched off where each library
// offers a switch. SDL is also kept from taking SIGINT and SIGTERM for itself.

namespace tessal {

// Once per process, before the audio subsystem starts; any thread.
void QuietAudioLibraries();

}  // namespace tessal
