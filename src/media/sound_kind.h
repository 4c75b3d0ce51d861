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
// Reads the start of the file; None when it cannot be read, and for a WAV file whose
// format no player can use.
SoundKind SoundKindOfFile(const std::string& utf8Path);

// The body of a WAV file's `fmt ` chunk, checked before any decoder sees the file: a
// header with 0 channels, a rate of 1 Hz or a block size that does not fit the samples
// makes the decoder divide by zero, copy with a negative size, or take gigabytes.
bool WavFormatPlayable(std::span<const uint8_t> fmtChunk);

}  // namespace tessal::mci
