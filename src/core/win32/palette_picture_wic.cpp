/*
 * Decodes a GIF's first frame into a palette picture the size of the logical screen. The frame's
 * pixels are first read whole into a packed raster, then laid over a canvas filled with the
 * background index, at the offset its metadata gives. Each failure on the way returns no picture
 * and, when the caller passed a string, a reason in it. The interface pointers release themselves
 * on every one of those exits.
 */
#include "core/pixels/palette_picture.h"

#include <wincodec.h>

#include "core/win32/com_handle.h"
#include <windows.h>

#include <algorithm>

namespace tessal {

namespace {

std::optional<PalettePicture> Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

// A small unsigned number of the GIF's metadata ("/logscrdesc/Width", ...); `fallback`
// when the decoder does not have it.
unsigned Number(IWICMetadataQueryReader* reader, const wchar_t* name, unsigned fallback) {
  // A missing reader, a missing entry and a value of a type other than one or two unsigned bytes
  // all end in the fallback.
  if (!reader) return fallback;
  PROPVARIANT v;
  PropVariantInit(&v);
  unsigned n = fallback;
  if (SUCCEEDED(reader->GetMetadataByName(name, &v))) {
    if (v.vt == VT_UI2) n = v.uiVal;
    if (v.vt == VT_UI1) n = v.bVal;
  }
  PropVariantClear(&v);
  return n;
}

}  // namespace

// Through the Windows Imaging Component: the first frame's palette indices on the
// logical screen, the background index around it, the frame's own colour table (or the
// file's), as the other build gives them.
std::optional<PalettePicture> DecodeGif(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.empty()) return Fail(error, "not a GIF picture: no data");
  // This fails when the thread already runs COM in another mode; decoding goes on with that one,
  // and only a successful call is paired with CoUninitialize. Since comEnd is declared before the
  // interface pointers, it is destroyed after them, so COM is still up when they release.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  struct ComEnd {
    bool on;
    ~ComEnd() {
      if (on) CoUninitialize();
    }
  } comEnd{SUCCEEDED(com)};
  Com<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
    return Fail(error, "no imaging component to read GIF pictures");
  Com<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))))
    return Fail(error, "not a GIF picture");
  Com<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.p, &GUID_ContainerFormatGif, WICDecodeMetadataCacheOnLoad,
                                              &decoder)))
    return Fail(error, "not a GIF picture");
  Com<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return Fail(error, "damaged GIF picture: no image");
  WICPixelFormatGUID format{};
  UINT fw = 0, fh = 0;
  if (FAILED(frame->GetPixelFormat(&format)) || format != GUID_WICPixelFormat8bppIndexed ||
      FAILED(frame->GetSize(&fw, &fh)))
    return Fail(error, "damaged GIF picture");
  Com<IWICMetadataQueryReader> screen, image;
  // The results go unchecked because a reader that could not be had stays null, and Number then
  // gives its fallback: the frame's own size, offset 0 or index 0.
  decoder->GetMetadataQueryReader(&screen);
  frame->GetMetadataQueryReader(&image);
  const int width = static_cast<int>(Number(screen.p, L"/logscrdesc/Width", fw));
  const int height = static_cast<int>(Number(screen.p, L"/logscrdesc/Height", fh));
  if (width <= 0 || height <= 0) return Fail(error, "GIF picture of no size");
  const int left = static_cast<int>(Number(image.p, L"/imgdesc/Left", 0));
  const int top = static_cast<int>(Number(image.p, L"/imgdesc/Top", 0));
  const auto background = static_cast<uint8_t>(Number(screen.p, L"/logscrdesc/BackgroundColorIndex", 0));

  Com<IWICPalette> palette;
  UINT colours = 0;
  if (FAILED(factory->CreatePalette(&palette)) || FAILED(frame->CopyPalette(palette.p)) ||
      FAILED(palette->GetColorCount(&colours)) || colours == 0)
    return Fail(error, "GIF picture without a colour table");
  std::vector<WICColor> table(colours);
  palette->GetColors(colours, table.data(), &colours);

  std::vector<uint8_t> raster(static_cast<size_t>(fw) * fh);
  if (FAILED(frame->CopyPixels(nullptr, fw, static_cast<UINT>(raster.size()), raster.data())))
    return Fail(error, "damaged GIF picture");

  PalettePicture p;
  p.width = width;
  p.height = height;
  // Rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8. The padding
  // keeps index 0, as the background fills only the width.
  p.stride = (width + 3) / 4 * 4;
  p.indices.assign(static_cast<size_t>(p.stride) * height, 0);
  for (int y = 0; y < height; ++y) std::fill_n(&p.indices[static_cast<size_t>(y) * p.stride], width, background);
  for (int y = 0; y < static_cast<int>(fh); ++y) {
    const int cy = top + y;
    // A frame may reach past the logical screen; what lies outside is dropped.
    if (cy < 0 || cy >= height) continue;
    for (int x = 0; x < static_cast<int>(fw); ++x) {
      const int cx = left + x;
      if (cx < 0 || cx >= width) continue;
      p.indices[static_cast<size_t>(cy) * p.stride + cx] = raster[static_cast<size_t>(y) * fw + x];
    }
  }
  p.palette.resize(colours);
  // The colour's alpha byte is replaced by full opacity, so a transparent palette entry comes out
  // opaque.
  for (UINT i = 0; i < colours; ++i) p.palette[i] = 0xFF000000u | (table[i] & 0x00FFFFFFu);
  return p;
}

}  // namespace tessal
