/*
 * Connects to the compositor, binds the globals it announces and keeps the lists of outputs and
 * seats up to date. The registry's events drive it: an announcement binds a global or adds a list
 * entry with its own listener, and a removal tells the owner, then destroys the entry. Events are
 * handled only while one of the dispatching calls runs, so the callbacks run inside those calls.
 * Requests wait in libwayland's queue until a flush or a round trip sends them.
 */
#include "wayland/wayland_connection.h"

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "keyboard-shortcuts-inhibit-unstable-v1-client.h"
#include "viewporter-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "wlr-screencopy-unstable-v1-client.h"

namespace tessal {

namespace {

void OutputGeometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                    const char*, const char*, int32_t transform) {
  static_cast<WaylandOutput*>(data)->transform = transform;
}

void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  // Modes that are merely offered are passed over; only the current one gives the output's size.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  auto* o = static_cast<WaylandOutput*>(data);
  o->modeWidth = width;
  o->modeHeight = height;
}

void OutputScale(void* data, wl_output*, int32_t factor) {
  static_cast<WaylandOutput*>(data)->scale = factor > 0 ? factor : 1;
}

void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::Connect() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // Checked here because libwayland, given no name, would try wayland-0 by itself when the
  // variable is unset.
  if (!name || !*name) return nullptr;
  // A name is looked for in the runtime folder: without one there is nothing to find
  // (and libwayland would say so on standard error).
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (name[0] != '/' && (!runtime || !*runtime)) return nullptr;
  wl_display* d = wl_display_connect(nullptr);
  if (!d) return nullptr;
  // From here on the object owns the display, so a failed round trip below also disconnects.
  // Callbacks cannot be set until this function returns: the outputs and seats found by then are
  // to be read from the lists.
  std::unique_ptr<WaylandConnection> c(new WaylandConnection(d));
  // Two round trips: the globals, then what the bound outputs say of themselves.
  if (!c->Roundtrip() || !c->Roundtrip()) return nullptr;
  return c;
}

WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {
  static const wl_registry_listener listener = {Global, GlobalRemove};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &listener, this);
}

// The proxies go first and the display last, as destroying a proxy still needs its connection.
WaylandConnection::~WaylandConnection() {
  for (WaylandOutput& o : outputs_) wl_output_destroy(o.output);
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (inhibitor_) zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(inhibitor_);
  for (WaylandSeat& s : seats_) wl_seat_destroy(s.seat);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  // The layer shell and screen copy of version 1 have no destructor request: the
  // proxies go with the connection.
  if (layerShell_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell_));
  if (screenCopy_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(screenCopy_));
  wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

std::string WaylandConnection::Missing() const {
  std::string missing;
  // Joins the names so that they read on after a "no" in the caller's message: with two missing,
  // "layer shell (zwlr_layer_shell_v1) and no shared memory (wl_shm)".
  auto add = [&](bool present, const char* what) {
    if (present) return;
    if (!missing.empty()) missing += " and no ";
    missing += what;
  };
  add(layerShell_ != nullptr, "layer shell (zwlr_layer_shell_v1)");
  add(screenCopy_ != nullptr, "screen copy (zwlr_screencopy_manager_v1)");
  add(compositor_ != nullptr, "a compositor (wl_compositor)");
  add(shm_ != nullptr, "shared memory (wl_shm)");
  return missing;
}

int WaylandConnection::Fd() const { return wl_display_get_fd(display_); }

bool WaylandConnection::Roundtrip() { return wl_display_roundtrip(display_) >= 0; }

bool WaylandConnection::DispatchUntil(const std::function<bool()>& done, int timeoutMs) {
  // One fixed deadline for the whole wait: events that arrive, or a signal, do not start the time
  // anew. The steady clock keeps changes of the system time out of it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    // Sent before sleeping, since the compositor cannot answer a request that is still queued
    // here.
    if (!Flush()) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // What is left is cut to whole milliseconds, so the last fraction of one already counts as
    // time up. With a timeout of 0, done is asked once and nothing is waited for.
    if (left.count() <= 0) return false;
    pollfd p{wl_display_get_fd(display_), POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left.count()));
    // A signal only interrupts the sleep: r stays below zero, nothing is read, and the loop asks
    // done again with the time that remains.
    if (r < 0 && errno != EINTR) return false;
    if (r > 0 && !ReadAndDispatch()) return false;
  }
  return true;
}

bool WaylandConnection::ReadAndDispatch() {
  // Preparing to read fails while events are still queued, so these are handled first until the
  // queue is empty.
  while (wl_display_prepare_read(display_) != 0)
    if (wl_display_dispatch_pending(display_) < 0) return false;
  pollfd p{wl_display_get_fd(display_), POLLIN, 0};
  // A successful prepare must be ended by a read or a cancel, or other readers of this display
  // would wait for it. The poll with no wait tells which: the notice that led here may be stale.
  if (poll(&p, 1, 0) > 0) {
    if (wl_display_read_events(display_) < 0) return false;
  } else {
    wl_display_cancel_read(display_);
  }
  // Reading only puts the events in the queue; this runs their listeners.
  return DispatchPending();
}

bool WaylandConnection::Flush() {
  // EAGAIN: the socket is full for now; what is left goes with the next flush.
  return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

bool WaylandConnection::DispatchPending() {
  return wl_display_dispatch_pending(display_) >= 0 && wl_display_get_error(display_) == 0;
}

void WaylandConnection::Global(void* data, wl_registry* registry, uint32_t name,
                               const char* interface, uint32_t version) {
  auto* c = static_cast<WaylandConnection*>(data);
  // Binds at the lower of the offered version and the highest one handled here: a compositor at
  // version 6 with a highest of 4 gives 4. Asking for more than is offered is a protocol error.
  auto bind = [&](const wl_interface* i, uint32_t highest) {
    return wl_registry_bind(registry, name, i, std::min(version, highest));
  };
  // For the single globals the first one announced is kept and a second is ignored. Seats and
  // outputs are added as often as they come.
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !c->compositor_) {
    c->compositorVersion_ = std::min(version, 4u);
    c->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !c->shm_) {
    c->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
    c->AddSeat(name, version);
  } else if (std::strcmp(interface, zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) == 0 &&
             !c->inhibitor_) {
    c->inhibitor_ = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
        bind(&zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !c->layerShell_) {
    c->layerShell_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 1));
  } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 &&
             !c->screenCopy_) {
    c->screenCopy_ = static_cast<zwlr_screencopy_manager_v1*>(
        bind(&zwlr_screencopy_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !c->viewporter_) {
    c->viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    c->AddOutput(name, version);
  }
}

void WaylandConnection::AddOutput(uint32_t name, uint32_t version) {
  // The entry's address is given to the listener below, which holds because a list does not move
  // its entries.
  WaylandOutput& o = outputs_.emplace_back();
  o.name = name;
  o.output = static_cast<wl_output*>(
      wl_registry_bind(registry_, name, &wl_output_interface, std::min(version, 4u)));
  o.connection = this;
  static const wl_output_listener listener = {
      OutputGeometry, OutputMode,
      [](void* data, wl_output*) {
        auto* self = static_cast<WaylandOutput*>(data);
        // The compositor sends done again after later changes. The fields are updated by then, but
        // only the first one is announced as a new output.
        if (self->done) return;
        self->done = true;
        if (self->connection->onOutputReady) self->connection->onOutputReady(*self);
      },
      OutputScale, OutputName, OutputDescription};
  wl_output_add_listener(o.output, &listener, &o);
  // Before version 2 an output says nothing more than its mode: it is complete at once.
  if (version < 2) o.done = true;
}

// Unlike an output, a seat calls its callback at each announcement, since a keyboard or pointer
// can come and go while the seat stays.
void WaylandConnection::AddSeat(uint32_t name, uint32_t version) {
  WaylandSeat& s = seats_.emplace_back();
  s.name = name;
  s.seat = static_cast<wl_seat*>(
      wl_registry_bind(registry_, name, &wl_seat_interface, std::min(version, 5u)));
  s.connection = this;
  // Heard from the start: the first announcement comes with the bind's round trip.
  static const wl_seat_listener listener = {
      [](void* data, wl_seat*, uint32_t caps) {
        auto* self = static_cast<WaylandSeat*>(data);
        self->capabilities = caps;
        if (self->connection->onSeatCapabilities) self->connection->onSeatCapabilities(*self);
      },
      [](void*, wl_seat*, const char*) {}};
  wl_seat_add_listener(s.seat, &listener, &s);
}

// Only the registry's number is given, so both lists are searched for it; a number found in
// neither, such as that of a single global, changes nothing.
void WaylandConnection::GlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto* c = static_cast<WaylandConnection*>(data);
  for (auto it = c->seats_.begin(); it != c->seats_.end(); ++it) {
    if (it->name != name) continue;
    // The owner hears of it while the seat is still valid, so it can let go of its own objects on
    // it first.
    if (c->onSeatRemoved) c->onSeatRemoved(*it);
    wl_seat_destroy(it->seat);
    // Erasing ends the iterator, so the function must return here and not go on with the loop. The
    // same holds for outputs below.
    c->seats_.erase(it);
    return;
  }
  for (auto it = c->outputs_.begin(); it != c->outputs_.end(); ++it) {
    if (it->name != name) continue;
    if (c->onOutputRemoved) c->onOutputRemoved(*it);
    wl_output_destroy(it->output);
    c->outputs_.erase(it);
    return;
  }
}

}  // namespace tessal
