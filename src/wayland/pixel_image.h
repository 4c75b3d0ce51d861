/*
 * Keeps a picture's pixels in a vector it owns and lends them out as views, which stay good only
 * while that vector lives and keeps its size.
 */
#pragma once
// A picture in plain memory: 32-bit pixels 0xFFRRGGBB, rows one after another.

#include <cstdint>
#include <vector>

#include "core/pixels/block_copy.h"

namespace tessal {

struct PixelImage {
  std::vector<uint32_t> pixels;
  int32_t width = 0;
  int32_t height = 0;

  PixelImage() = default;
  // Either side zero or less makes the whole picture 0 x 0 without pixels: (5, -1) gives width 0,
  // not 5.
  PixelImage(int32_t w, int32_t h, uint32_t fill)
      : pixels(static_cast<size_t>(w > 0 && h > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0),
               fill),
        width(w > 0 && h > 0 ? w : 0),
        height(w > 0 && h > 0 ? h : 0) {}
  bool Empty() const { return pixels.empty(); }
  PixelView View() { return PixelView{pixels.data(), width, height, width}; }
  ConstPixelView View() const { return ConstPixelView{pixels.data(), width, height, width}; }
};

}  // namespace tessal
