#pragma once
// What a sound file holds, told from its first bytes rather than its name: a file's
// ending says which player the saver hands it to, and the player then decodes what is
// really inside (WAV data in a file named .mp3 plays as WAV).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tessal::mci {

enum class SoundKind { None, Wav, Mp3 };

// From the start of a file (a few kilobytes are enough).
SoundKind SoundKindOf(std::span<const uint8_t> head);
// Reads the start of the file; None when it cannot be read.
SoundKind SoundKindOfFile(const std::string& utf8Path);

}  // namespace tessal::mci
