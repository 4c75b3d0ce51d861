#pragma once
// An 8-bit palette picture kept as palette indices, as the preview copies them: rows of
// the width rounded up to a multiple of 4 bytes, the padding bytes at index 0.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessal {

struct PalettePicture {
  int width = 0;
  int height = 0;
  int stride = 0;                 // bytes per row
  std::vector<uint8_t> indices;   // stride × height
  std::vector<uint32_t> palette;  // 0xAARRGGBB, one entry per colour of the file's table
};

// Decodes the first image of a GIF file in memory. nullopt, with the reason in *error
// when given, for data that is not a GIF or has no colour table.
std::optional<PalettePicture> DecodeGif(std::span<const uint8_t> bytes, std::string* error = nullptr);

}  // namespace tessal
