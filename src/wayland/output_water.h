#pragma once
// One output's water: an overlay layer surface on that output that takes the keyboard,
// the output's photograph moving in its own rings (a Water on the saver's one clock), and
// two shared-memory buffers that take turns on the screen. Each frame goes up when the
// compositor asks for one (frame callback). A frame draws over the one before it (blocks
// that move leave what was there), so it is composed into the buffer that holds the
// newest frame when the compositor has given that back; otherwise into the other one,
// which then takes the newest frame's pixels only where the new frame draws nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <utility>
#include <vector>

#include "core/wave/coverage.h"
#include "core/wave/water.h"
#include "wayland/pixel_image.h"
#include "wayland/shm_buffer.h"

struct wl_seat;
struct wl_surface;
struct zwp_keyboard_shortcuts_inhibitor_v1;
struct wl_callback;
struct wp_viewport;
struct zwlr_layer_surface_v1;

namespace tessal {

class WaylandConnection;
struct WaylandOutput;

// The one clock of every output's water, and how many frames it has stepped: the water
// that is first to reach a frame steps it (phase before, swell after), the others take
// it as they find it, so all rise together whichever output shows frames fastest, and
// an output that goes takes nothing of the clock with it.
struct OutputClock {
  WaveClock clock;
  int64_t frames = 0;
};

class OutputWater {
 public:
  // The picture for an output that has no photograph, rows of `width` device pixels
  // (empty when it cannot be made).
  using PictureMaker = std::function<std::vector<uint32_t>(int32_t width, int32_t height)>;

  // Puts the surface on `output` at once; the water starts at the compositor's first
  // configure. `photo` is the output as it was; without one, `fallback` draws the
  // picture. Every water follows `clock`.
  OutputWater(WaylandConnection& connection, WaylandOutput& output,
              std::optional<PixelImage> photo, PictureMaker fallback, OutputClock& clock);
  ~OutputWater();
  OutputWater(const OutputWater&) = delete;
  OutputWater& operator=(const OutputWater&) = delete;

  const WaylandOutput& Output() const { return output_; }
  // The compositor's own key bindings stay off for this seat while the surface has its
  // keyboard, where the compositor offers that; a seat that goes is forgotten.
  void InhibitShortcuts(wl_seat* seat);
  void ForgetSeat(wl_seat* seat);

  // The first frame callback after the photograph went up; each frame committed; the
  // compositor closed the surface (its output is gone).
  std::function<void()> onPhotographShown;
  std::function<void()> onFramePresented;
  std::function<void()> onClosed;

 private:
  static void Configure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial,
                        uint32_t width, uint32_t height);
  static void Closed(void* data, zwlr_layer_surface_v1* surface);
  static void FrameDone(void* data, wl_callback* callback, uint32_t time);

  void Begin(int32_t logicalW, int32_t logicalH);
  void SetDestination(int32_t logicalW, int32_t logicalH);
  // Puts the ready frame up when the compositor wants one, and composes the next ahead
  // into a buffer the compositor does not hold.
  void NextFrame();
  // A buffer the compositor does not hold, that holding the newest frame first (null
  // when none is free).
  ShmBuffer* FreeBuffer();
  // The buffer that holds the newest frame (the compositor may hold it: it is only read).
  const ShmBuffer* Newest() const;
  // The newest frame's pixels into `buffer` where the composition recorded in drawn_
  // wrote nothing (and, when `twoBehind`, the newest frame did write: elsewhere the buffer
  // already holds them).
  void CopyNewestWhereNotDrawn(ShmBuffer& buffer, bool twoBehind);
  // Attached and committed with a frame callback; the compositor holds it from now on.
  void Commit(ShmBuffer& buffer);

  WaylandConnection& connection_;
  WaylandOutput& output_;
  std::optional<PixelImage> photo_;
  PictureMaker fallback_;
  OutputClock& clock_;
  int64_t frames_ = 0;  // frames composed, counted from the clock's count at the start
  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  wl_callback* frame_ = nullptr;
  std::vector<std::pair<wl_seat*, zwp_keyboard_shortcuts_inhibitor_v1*>> inhibitors_;
  std::unique_ptr<Water> water_;
  std::array<std::unique_ptr<ShmBuffer>, 2> buffers_;
  // The frame each buffer holds (kNone: none yet) and the newest one composed.
  static constexpr int64_t kNone = INT64_MIN;
  std::array<int64_t, 2> holds_{kNone, kNone};
  int64_t newest_ = kNone;
  // What the frame being composed draws, and what frame drawnFrame_ drew (when recorded).
  CoverageMask drawn_, drawnBefore_;
  int64_t drawnFrame_ = kNone;
  // The runs drawn_ left, as pixel offsets (both buffers have the same stride).
  struct Gap {
    ptrdiff_t at;
    int32_t count;
  };
  std::vector<Gap> gaps_;
  bool started_ = false;
  bool photographShown_ = false;
  ShmBuffer* ready_ = nullptr;  // composed, waiting for the compositor's frame callback
  bool due_ = false;            // a frame callback came and no frame has gone up since
};

}  // namespace tessal
