/*
 * Decodes a GIF from memory with giflib, which pulls its input through ReadBytes. The first image
 * is laid on a canvas of the screen size filled with the background index, and the colour table
 * becomes opaque 32-bit entries.
 */
#include "core/pixels/palette_picture.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace tessal {

namespace {

struct Reader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int wanted) {
  auto* r = static_cast<Reader*>(gif->UserData);
  // A request past the end is cut to what is left: with 10 bytes left, asking for 16 yields 10,
  // which tells giflib that the data ran out.
  const size_t n = std::min(static_cast<size_t>(std::max(wanted, 0)), r->bytes.size() - r->at);
  if (n > 0) std::memcpy(out, r->bytes.data() + r->at, n);  // an empty span has no data pointer
  r->at += n;
  return static_cast<int>(n);
}

std::optional<PalettePicture> Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

std::optional<PalettePicture> DecodeGif(std::span<const uint8_t> bytes, std::string* error) {
  Reader reader{bytes};
  int code = 0;
  GifFileType* gif = DGifOpen(&reader, ReadBytes, &code);
  if (!gif) return Fail(error, std::string("not a GIF picture: ") + GifErrorString(code));
  // Closes the GIF on every return from here on. The image and colour map used below belong to
  // giflib and live only until then.
  struct Closer {
    GifFileType* g;
    ~Closer() {
      int ignored = 0;
      DGifCloseFile(g, &ignored);
    }
  } closer{gif};
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1)
    return Fail(error, std::string("damaged GIF picture: ") + GifErrorString(gif->Error));

  const SavedImage& image = gif->SavedImages[0];
  // The image's own colour table wins over the one shared by the file.
  const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
  if (!map || map->ColorCount <= 0) return Fail(error, "GIF picture without a colour table");
  if (gif->SWidth <= 0 || gif->SHeight <= 0) return Fail(error, "GIF picture of no size");

  PalettePicture p;
  p.width = gif->SWidth;
  p.height = gif->SHeight;
  // A width of 5 gives a stride of 8.
  p.stride = (p.width + 3) / 4 * 4;
  p.indices.assign(static_cast<size_t>(p.stride) * p.height, 0);
  // The canvas outside the image shows the background colour; the padding stays 0.
  const auto background = static_cast<uint8_t>(gif->SBackGroundColor);
  for (int y = 0; y < p.height; ++y)
    std::fill_n(&p.indices[static_cast<size_t>(y) * p.stride], p.width, background);
  const GifImageDesc& d = image.ImageDesc;
  for (int y = 0; y < d.Height; ++y) {
    // The image may reach past the canvas, so each row and column is checked before it is written.
    const int cy = d.Top + y;
    if (cy < 0 || cy >= p.height) continue;
    for (int x = 0; x < d.Width; ++x) {
      const int cx = d.Left + x;
      if (cx < 0 || cx >= p.width) continue;
      // The raster is packed at the image's width, while the canvas rows step by the padded
      // stride.
      p.indices[static_cast<size_t>(cy) * p.stride + cx] =
          image.RasterBits[static_cast<size_t>(y) * d.Width + x];
    }
  }
  p.palette.resize(static_cast<size_t>(map->ColorCount));
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    p.palette[i] = 0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
  }
  return p;
}

}  // namespace tessal
