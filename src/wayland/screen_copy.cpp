/*
 * Takes still pictures of outputs through the compositor's screen copy. For each output a Copy
 * record is handed to the frame's listener: the buffer event makes shared memory and asks for the
 * copy, the flags event notes the row order, and ready or failed ends it. The caller's thread
 * dispatches events until all records are finished or the time is up. The bytes are turned to
 * 0xFFRRGGBB rows as soon as a copy is ready, and after the wait they are turned to match the
 * output's transform.
 */
#include "wayland/screen_copy.h"

#include <wayland-client.h>

#include <cstring>
#include <memory>

#include "wayland/shm_buffer.h"
#include "wayland/wayland_connection.h"
#include "wlr-screencopy-unstable-v1-client.h"

namespace tessal {

namespace {

// One copy in flight.
struct Copy {
  wl_shm* shm = nullptr;
  zwlr_screencopy_frame_v1* frame = nullptr;
  std::unique_ptr<ShmBuffer> buffer;
  uint32_t format = 0;
  bool yInverted = false;
  // Set on failure as well as on success, as it only ends the wait; whether there is a picture is
  // told by result alone.
  bool finished = false;
  std::optional<PixelImage> result;
};

void OnBuffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width,
              uint32_t height, uint32_t stride) {
  auto* c = static_cast<Copy*>(data);
  c->format = format;
  c->buffer = ShmBuffer::Create(c->shm, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                static_cast<int32_t>(stride), format);
  // Without memory no copy is asked for, so neither ready nor failed would come: finishing here
  // keeps the wait from running to its timeout.
  if (!c->buffer) {
    c->finished = true;
    return;
  }
  // The manager is bound at version 1, where the buffer event is the sign to send the copy request
  // at once; the compositor then writes into this buffer until ready or failed.
  zwlr_screencopy_frame_v1_copy(frame, c->buffer->Buffer());
}

void OnFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
  static_cast<Copy*>(data)->yInverted = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void OnReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
  auto* c = static_cast<Copy*>(data);
  c->finished = true;
  if (c->buffer)
    c->result = PixelsFromCopy(c->buffer->Bytes(), c->buffer->Width(), c->buffer->Height(),
                               c->buffer->Stride(), c->format, c->yInverted);
}

void OnFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Copy*>(data)->finished = true; }

}  // namespace

std::optional<PixelImage> PixelsFromCopy(const uint8_t* bytes, int32_t width, int32_t height,
                                         int32_t stride, uint32_t format, bool yInverted) {
  // 32-bit formats only, alpha or not: the byte order of red and blue is all that differs.
  bool swap;
  switch (format) {
    case WL_SHM_FORMAT_ARGB8888:
    case WL_SHM_FORMAT_XRGB8888:
      swap = false;
      break;
    case WL_SHM_FORMAT_ABGR8888:
    case WL_SHM_FORMAT_XBGR8888:
      swap = true;
      break;
    default:
      return std::nullopt;
  }
  // Rows may be padded, so a stride above width * 4 is fine; a smaller one would make the row copy
  // below read past its row.
  if (!bytes || width <= 0 || height <= 0 || stride < width * 4) return std::nullopt;
  PixelImage out(width, height, 0);
  for (int32_t y = 0; y < height; ++y) {
    // With height 4 and an inverted copy, row 0 is read from row 3 and row 3 from row 0.
    const int32_t from = yInverted ? height - 1 - y : y;
    const uint8_t* src = bytes + static_cast<ptrdiff_t>(from) * stride;
    uint32_t* dst = out.pixels.data() + static_cast<ptrdiff_t>(y) * width;
    std::memcpy(dst, src, static_cast<size_t>(width) * 4);
    if (swap) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t v = dst[x];
        // Green stays while red and blue trade places: 0x00332211 becomes 0x00112233.
        dst[x] = (v & 0x0000FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
      }
    }
    // The X formats leave the top byte undefined and the A formats may carry any alpha, so it is
    // forced opaque for both.
    for (int32_t x = 0; x < width; ++x) dst[x] |= 0xFF000000u;
  }
  return out;
}

PixelImage AsSeen(PixelImage device, int32_t transform) {
  if (transform <= WL_OUTPUT_TRANSFORM_NORMAL || transform > WL_OUTPUT_TRANSFORM_FLIPPED_270)
    return device;
  const int32_t w = device.width, h = device.height;
  const bool quarter = transform % 2 == 1;  // 90 and 270, flipped or not
  PixelImage seen(quarter ? h : w, quarter ? w : h, 0);
  for (int32_t y = 0; y < seen.height; ++y) {
    uint32_t* row = seen.pixels.data() + static_cast<ptrdiff_t>(y) * seen.width;
    for (int32_t x = 0; x < seen.width; ++x) {
      // The device pixel shown at (x, y): the mirror across the screen's width first,
      // then the turn.
      const int32_t sx = transform >= WL_OUTPUT_TRANSFORM_FLIPPED ? seen.width - 1 - x : x;
      int32_t dx, dy;
      switch (transform % 4) {
        // Each case gives the source pixel for a shown one. A 3 x 2 device picture turned by 90 is
        // seen as 2 x 3, and its corner (0, 0) comes from dx = 0, dy = 2 - 1 - 0 = 1, the device's
        // bottom left.
        case WL_OUTPUT_TRANSFORM_90: dx = y; dy = h - 1 - sx; break;
        case WL_OUTPUT_TRANSFORM_180: dx = w - 1 - sx; dy = h - 1 - y; break;
        case WL_OUTPUT_TRANSFORM_270: dx = w - 1 - y; dy = sx; break;
        default: dx = sx; dy = y; break;
      }
      row[x] = device.pixels[static_cast<size_t>(dy) * static_cast<size_t>(w) +
                             static_cast<size_t>(dx)];
    }
  }
  return seen;
}

std::vector<std::optional<PixelImage>> PhotographOutputs(
    WaylandConnection& connection, const std::vector<const WaylandOutput*>& outputs,
    int timeoutMs) {
  static const zwlr_screencopy_frame_v1_listener listener = {OnBuffer, OnFlags, OnReady, OnFailed};
  // Held by pointer because the listeners keep the address of a Copy, which must not move when the
  // vector grows.
  std::vector<std::unique_ptr<Copy>> copies;
  for (const WaylandOutput* output : outputs) {
    auto c = std::make_unique<Copy>();
    c->shm = connection.Shm();
    if (connection.ScreenCopy()) {
      c->frame =
          zwlr_screencopy_manager_v1_capture_output(connection.ScreenCopy(), 0, output->output);
      zwlr_screencopy_frame_v1_add_listener(c->frame, &listener, c.get());
    } else {
      c->finished = true;
    }
    copies.push_back(std::move(c));
  }
  // The answer is not needed: a copy cut off by the timeout or a failed connection has no result
  // and becomes an empty entry.
  connection.DispatchUntil(
      [&] {
        for (const auto& c : copies)
          if (!c->finished) return false;
        return true;
      },
      timeoutMs);
  std::vector<std::optional<PixelImage>> photos;
  for (size_t i = 0; i < copies.size(); ++i) {
    Copy& c = *copies[i];
    // Destroyed before its Copy goes, so a late event cannot reach the record after this function
    // returns.
    if (c.frame) zwlr_screencopy_frame_v1_destroy(c.frame);
    if (c.result) c.result = AsSeen(std::move(*c.result), outputs[i]->transform);
    photos.push_back(std::move(c.result));
  }
  return photos;
}

}  // namespace tessal
