#include "wayland/output_water.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "core/startup/window_captions.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client.h"
#include "viewporter-client.h"
#include "wayland/wayland_connection.h"
#include "wlr-layer-shell-unstable-v1-client.h"

namespace tessal {

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kExclusiveKeyboard = 1;
}  // namespace

OutputWater::OutputWater(WaylandConnection& connection, WaylandOutput& output,
                         std::optional<PixelImage> photo, PictureMaker fallback,
                         OutputClock& clock)
    : connection_(connection),
      output_(output),
      photo_(std::move(photo)),
      fallback_(std::move(fallback)),
      clock_(clock) {
  surface_ = wl_compositor_create_surface(connection_.Compositor());
  if (connection_.Viewporter())
    viewport_ = wp_viewporter_get_viewport(connection_.Viewporter(), surface_);
  layer_ = zwlr_layer_shell_v1_get_layer_surface(connection_.LayerShell(), surface_, output_.output,
                                                 ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kSaverCaption);
  static const zwlr_layer_surface_v1_listener listener = {Configure, Closed};
  zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
  zwlr_layer_surface_v1_set_anchor(
      layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                  ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  // -1: the whole output, panels' reserved edges included.
  zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, kExclusiveKeyboard);
  wl_surface_commit(surface_);
}

OutputWater::~OutputWater() {
  for (auto& [seat, inhibitor] : inhibitors_) zwp_keyboard_shortcuts_inhibitor_v1_destroy(inhibitor);
  if (frame_) wl_callback_destroy(frame_);
  if (layer_) zwlr_layer_surface_v1_destroy(layer_);
  if (viewport_) wp_viewport_destroy(viewport_);
  if (surface_) wl_surface_destroy(surface_);
}

void OutputWater::InhibitShortcuts(wl_seat* seat) {
  if (!connection_.ShortcutsInhibitor() || !seat) return;
  for (const auto& entry : inhibitors_)
    if (entry.first == seat) return;  // a second one for the same pair is an error
  inhibitors_.emplace_back(seat, zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(
                                     connection_.ShortcutsInhibitor(), surface_, seat));
}

void OutputWater::ForgetSeat(wl_seat* seat) {
  for (auto it = inhibitors_.begin(); it != inhibitors_.end(); ++it) {
    if (it->first != seat) continue;
    zwp_keyboard_shortcuts_inhibitor_v1_destroy(it->second);
    inhibitors_.erase(it);
    return;
  }
}

void OutputWater::Configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                            uint32_t width, uint32_t height) {
  auto* self = static_cast<OutputWater*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  const auto w = static_cast<int32_t>(std::min<uint32_t>(width, 1u << 16));
  const auto h = static_cast<int32_t>(std::min<uint32_t>(height, 1u << 16));
  if (!self->started_) {
    self->Begin(w, h);
  } else {
    // A new size for the same output: the water keeps its own, scaled to fit.
    self->SetDestination(w, h);
    wl_surface_commit(self->surface_);
  }
}

void OutputWater::Closed(void* data, zwlr_layer_surface_v1*) {
  auto* self = static_cast<OutputWater*>(data);
  if (self->onClosed) self->onClosed();  // may destroy this object
}

void OutputWater::Begin(int32_t logicalW, int32_t logicalH) {
  started_ = true;
  const int32_t scale = std::max(1, output_.scale);
  if (logicalW <= 0 || logicalH <= 0) {
    logicalW = output_.modeWidth / scale;
    logicalH = output_.modeHeight / scale;
  }
  // The picture: the photograph at its own size in device pixels; otherwise one of the
  // output's size (white when there is none).
  int32_t w = logicalW * scale, h = logicalH * scale;
  std::vector<uint32_t> picture;
  if (photo_ && !photo_->Empty()) {
    w = photo_->width;
    h = photo_->height;
    picture = std::move(photo_->pixels);
  } else if (w > 0 && h > 0) {
    if (fallback_) picture = fallback_(w, h);
    if (picture.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
      picture.assign(static_cast<size_t>(w) * static_cast<size_t>(h), kWhite);
  }
  photo_.reset();
  if (picture.empty()) return;
  water_ = std::make_unique<Water>(PixelRect{0, 0, w, h}, std::move(picture));
  water_->BuildDistTable();
  frames_ = clock_.frames;

  for (auto& b : buffers_) {
    b = ShmBuffer::Create(connection_.Shm(), w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
    if (b) b->onReleased = [this] { NextFrame(); };
  }
  SetDestination(logicalW, logicalH);
  // The photograph first, as it was; the waves start at the compositor's next frame.
  if (ShmBuffer* first = FreeBuffer()) {
    water_->ShowPicture(first->Pixels());
    holds_[first == buffers_[0].get() ? 0 : 1] = newest_ = 0;
    Commit(*first);
  }
  NextFrame();
}

void OutputWater::SetDestination(int32_t logicalW, int32_t logicalH) {
  if (viewport_ && logicalW > 0 && logicalH > 0) {
    wp_viewport_set_destination(viewport_, logicalW, logicalH);
  } else if (!viewport_) {
    wl_surface_set_buffer_scale(surface_, std::max(1, output_.scale));
  }
}

ShmBuffer* OutputWater::FreeBuffer() {
  ShmBuffer* free = nullptr;
  for (size_t i = 0; i < buffers_.size(); ++i) {
    ShmBuffer* b = buffers_[i].get();
    if (!b || b->Busy() || b == ready_) continue;
    if (holds_[i] == newest_) return b;
    free = b;
  }
  return free;
}

const ShmBuffer* OutputWater::Newest() const {
  for (size_t i = 0; i < buffers_.size(); ++i)
    if (buffers_[i] && holds_[i] == newest_) return buffers_[i].get();
  return nullptr;
}

void OutputWater::CopyNewestWhereNotDrawn(ShmBuffer& buffer, bool twoBehind) {
  const ShmBuffer* from = Newest();
  if (!from || from == &buffer) return;
  const PixelView to = buffer.Pixels();
  const PixelView newest = from->Pixels();
  // The gaps are a thousand or so short runs spread over the frame, and the newest frame
  // has mostly left the caches: listed first, then copied with the reads asked for a few
  // runs ahead, so their misses overlap instead of following one another.
  gaps_.clear();
  drawn_.ForEachGap([&](int32_t y, int32_t x, int32_t count) {
    gaps_.push_back(Gap{static_cast<ptrdiff_t>(y) * newest.stride + x, count});
  }, twoBehind ? &drawnBefore_ : nullptr);
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < gaps_.size(); ++i) {
    if (i + kAhead < gaps_.size()) {
      __builtin_prefetch(newest.pixels + gaps_[i + kAhead].at);
      __builtin_prefetch(to.pixels + gaps_[i + kAhead].at, 1);
    }
    const Gap& g = gaps_[i];
    uint32_t* d = to.pixels + g.at;
    const uint32_t* s = newest.pixels + g.at;
    // Most are a pixel or two between blocks: no call for those.
    if (g.count <= 8)
      for (int32_t k = 0; k < g.count; ++k) d[k] = s[k];
    else
      std::memcpy(d, s, static_cast<size_t>(g.count) * 4);
  }
}

void OutputWater::Commit(ShmBuffer& buffer) {
  wl_surface_attach(surface_, buffer.Buffer(), 0, 0);
  if (connection_.CompositorVersion() >= 4)
    wl_surface_damage_buffer(surface_, 0, 0, buffer.Width(), buffer.Height());
  else
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  static const wl_callback_listener listener = {FrameDone};
  frame_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_, &listener, this);
  wl_surface_commit(surface_);
  buffer.MarkBusy();
}

void OutputWater::FrameDone(void* data, wl_callback* callback, uint32_t) {
  auto* self = static_cast<OutputWater*>(data);
  wl_callback_destroy(callback);
  self->frame_ = nullptr;
  if (!self->photographShown_) {
    self->photographShown_ = true;
    if (self->onPhotographShown) self->onPhotographShown();
  }
  self->due_ = true;
  self->NextFrame();
}

void OutputWater::NextFrame() {
  if (!water_) return;
  // The compositor wants a frame and one is ready: it goes up at once.
  if (due_ && ready_) {
    due_ = false;
    ShmBuffer* shown = ready_;
    ready_ = nullptr;
    Commit(*shown);
    if (onFramePresented) onFramePresented();
  }
  // The next frame is composed ahead, into a buffer the compositor has given back (a
  // release calls this again when none is free yet).
  if (ready_) return;
  ShmBuffer* free = FreeBuffer();
  if (!free) return;
  const size_t slot = free == buffers_[0].get() ? 0 : 1;
  // A buffer behind the newest frame (the compositor may hold that one until the next
  // commit replaces it) takes the newest frame's pixels where this frame draws nothing.
  const bool behind = holds_[slot] != newest_;
  if (behind) {
    drawn_.Reset(free->Width(), free->Height());
    water_->RecordDrawn(&drawn_);
  }
  const bool steps = ++frames_ > clock_.frames;
  if (steps) {
    clock_.frames = frames_;
    clock_.clock.AdvancePhase();
  }
  water_->Follow(clock_.clock.Values());
  water_->Compose(free->Pixels());
  if (steps) clock_.clock.AdvanceSwell();
  if (behind) {
    water_->RecordDrawn(nullptr);
    const bool twoBehind =
        holds_[slot] != kNone && holds_[slot] == newest_ - 1 && drawnFrame_ == newest_;
    CopyNewestWhereNotDrawn(*free, twoBehind);
    std::swap(drawn_, drawnBefore_);
    drawnFrame_ = newest_ + 1;
  } else {
    drawnFrame_ = kNone;
  }
  holds_[slot] = ++newest_;
  ready_ = free;
  if (due_) NextFrame();
}

}  // namespace tessal
