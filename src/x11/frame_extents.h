#pragma once
// The frame a window manager puts round a top-level window, as it states it in
// _NET_FRAME_EXTENTS (left, right, top, bottom, in pixels).

#include <xcb/xcb.h>

#include <chrono>
#include <optional>

namespace tessal {

struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
  friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// What the window manager has stated for `window`; nothing when it has stated nothing
// (no window manager, or one that does not say).
std::optional<FrameExtents> ReadFrameExtents(xcb_connection_t* c, xcb_window_t window);

// Asks a running window manager that offers it (_NET_REQUEST_FRAME_EXTENTS) what frame
// `window` will have, before the window is mapped, and waits up to `timeout` for the
// answer. Nothing when no window manager runs, it does not offer the request, or it
// does not answer in time.
std::optional<FrameExtents> RequestFrameExtents(xcb_connection_t* c, xcb_window_t window,
                                                std::chrono::milliseconds timeout);

}  // namespace tessal
