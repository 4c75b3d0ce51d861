#pragma once
// One output's water: an overlay layer surface on that output that takes the keyboard,
// the output's photograph (Master), the composed frame (Display), its own rings, and two
// shared-memory buffers that take turns on the screen. Each frame goes up when the
// compositor asks for one (frame callback); the next is composed ahead, and only into a
// buffer the compositor has released.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/wave_loop.h"
#include "wayland/pixel_image.h"
#include "wayland/shm_buffer.h"

struct wl_surface;
struct wl_callback;
struct wp_viewport;
struct zwlr_layer_surface_v1;

namespace tessal {

class WaylandConnection;
struct WaylandOutput;

class OutputWater {
 public:
  // The picture for an output that has no photograph, at its size in device pixels.
  using PictureMaker = std::function<PixelImage(int32_t width, int32_t height)>;

  // Puts the surface on `output` at once; the water starts at the compositor's first
  // configure. `photo` is the output as it was; without one, `fallback` draws Master.
  OutputWater(WaylandConnection& connection, WaylandOutput& output,
              std::optional<PixelImage> photo, PictureMaker fallback, WaveSettings settings);
  ~OutputWater();
  OutputWater(const OutputWater&) = delete;
  OutputWater& operator=(const OutputWater&) = delete;

  const WaylandOutput& Output() const { return output_; }
  const WaveAnimation* Wave() const { return wave_.get(); }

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
  ShmBuffer* FreeBuffer() const;
  void CopyDisplayTo(ShmBuffer& buffer) const;
  // Attached and committed with a frame callback; the compositor holds it from now on.
  void Commit(ShmBuffer& buffer);

  WaylandConnection& connection_;
  WaylandOutput& output_;
  std::optional<PixelImage> photo_;
  PictureMaker fallback_;
  WaveSettings settings_;
  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  wl_callback* frame_ = nullptr;
  PixelImage master_, display_;
  std::unique_ptr<WaveAnimation> wave_;
  std::array<std::unique_ptr<ShmBuffer>, 2> buffers_;
  bool started_ = false;
  bool photographShown_ = false;
  ShmBuffer* ready_ = nullptr;  // composed, waiting for the compositor's frame callback
  bool due_ = false;            // a frame callback came and no frame has gone up since
};

}  // namespace tessal
