#pragma once
// The connection to a Wayland compositor and the globals the saver binds: compositor,
// shared memory, layer shell, screen copy, viewporter, the keyboard-shortcuts inhibitor,
// every seat and every output, with seats and outputs that come and go while it runs.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct zwlr_layer_shell_v1;
struct zwlr_screencopy_manager_v1;
struct wp_viewporter;
struct zwp_keyboard_shortcuts_inhibit_manager_v1;

namespace tessal {

class WaylandConnection;

struct WaylandOutput {
  uint32_t name = 0;  // the registry's name of the global
  wl_output* output = nullptr;
  int32_t scale = 1;
  int32_t transform = 0;  // wl_output's transform: how the device is turned or mirrored
  int32_t modeWidth = 0, modeHeight = 0;  // current mode, device pixels
  bool done = false;                      // the first full description has arrived
  WaylandConnection* connection = nullptr;
};

// A seat: its own keyboard and pointer (a key on any seat counts).
struct WaylandSeat {
  uint32_t name = 0;  // the registry's name of the global
  wl_seat* seat = nullptr;
  uint32_t capabilities = 0;  // as last announced
  WaylandConnection* connection = nullptr;
};

class WaylandConnection {
 public:
  // Null when WAYLAND_DISPLAY is unset or empty, or no compositor answers there.
  static std::unique_ptr<WaylandConnection> Connect();
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  // What the saver needs and the compositor does not offer, as words for a message
  // ("layer shell (zwlr_layer_shell_v1)"); empty when everything is there.
  std::string Missing() const;

  // Sends what is queued and waits until the compositor has answered it all; false
  // when the connection has failed.
  bool Roundtrip();
  // Handles what has arrived without waiting; false when the connection has failed.
  bool DispatchPending();
  // Handles events as they arrive until `done` answers true (true), the connection fails
  // or `timeoutMs` has passed (false).
  bool DispatchUntil(const std::function<bool()>& done, int timeoutMs);
  // Reads what the socket holds and handles it, without waiting (for a readiness
  // notice from an event loop); false when the connection has failed.
  bool ReadAndDispatch();
  // Sends what is queued; false when the connection has failed.
  bool Flush();

  wl_display* Display() const { return display_; }
  // The socket, for an event loop to watch.
  int Fd() const;
  wl_compositor* Compositor() const { return compositor_; }
  uint32_t CompositorVersion() const { return compositorVersion_; }
  wl_shm* Shm() const { return shm_; }
  std::list<WaylandSeat>& Seats() { return seats_; }
  // A seat's capabilities announced (the first time when it is new), and a seat about to
  // go (its wl_seat is destroyed right after the call).
  std::function<void(WaylandSeat&)> onSeatCapabilities;
  std::function<void(WaylandSeat&)> onSeatRemoved;
  // Null where the compositor does not offer it.
  zwp_keyboard_shortcuts_inhibit_manager_v1* ShortcutsInhibitor() const { return inhibitor_; }
  zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }
  zwlr_screencopy_manager_v1* ScreenCopy() const { return screenCopy_; }
  wp_viewporter* Viewporter() const { return viewporter_; }
  std::list<WaylandOutput>& Outputs() { return outputs_; }

  // An output whose first description has just completed, and an output about to go
  // (its wl_output is destroyed right after the call).
  std::function<void(WaylandOutput&)> onOutputReady;
  std::function<void(WaylandOutput&)> onOutputRemoved;

 private:
  explicit WaylandConnection(wl_display* display);
  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, uint32_t name);
  void AddOutput(uint32_t name, uint32_t version);
  void AddSeat(uint32_t name, uint32_t version);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  uint32_t compositorVersion_ = 0;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  zwlr_screencopy_manager_v1* screenCopy_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  zwp_keyboard_shortcuts_inhibit_manager_v1* inhibitor_ = nullptr;
  // Lists: listeners hold pointers to their entries.
  std::list<WaylandSeat> seats_;
  std::list<WaylandOutput> outputs_;
};

}  // namespace tessal
