/*
 * Finds a raw-data resource in the running program, hands its bytes to WIC and converts the first
 * frame to 32-bit pixels. The result is filled only after the last step succeeds, so a failure
 * anywhere yields an empty picture of size 0 x 0.
 */
#include "win32/still_picture.h"

#include "win32/windows_api.h"

#include <wincodec.h>

#include "core/win32/com_handle.h"

namespace tessal::win32 {

StillPicture LoadStillPicture(int id) {
  StillPicture out;
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  auto* bytes = loaded ? static_cast<BYTE*>(LockResource(loaded)) : nullptr;
  if (!bytes) return out;
  // A failed call, such as when the thread already has another COM mode, doesn't stop the
  // decoding; it only means there is nothing to undo at the end.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    UINT w = 0, h = 0;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(bytes, SizeofResource(nullptr, found))) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&w, &h)) && w > 0 && h > 0) {
      std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
      // The stride is four bytes a pixel without padding: a 3 x 2 picture has rows of 12 bytes and
      // 24 in all.
      if (SUCCEEDED(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(pixels.size() * 4),
                                          reinterpret_cast<BYTE*>(pixels.data())))) {
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);
        out.pixels = std::move(pixels);
      }
    }
  }
  // The inner block has ended the interface holders' lives by now; COM must not be closed before
  // them.
  if (SUCCEEDED(com)) CoUninitialize();
  return out;
}

}  // namespace tessal::win32
