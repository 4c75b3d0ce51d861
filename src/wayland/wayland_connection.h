#pragma once
// The connection to a Wayland compositor and the globals the saver binds: compositor,
// shared memory, layer shell, screen copy, viewporter, the seat and every output, with
// outputs that come and go while it runs.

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
  wl_seat* Seat() const { return seat_; }
  // The seat's capabilities as last announced; the call below hears of each change.
  uint32_t SeatCapabilities() const { return seatCapabilities_; }
  std::function<void(uint32_t capabilities)> onSeatCapabilities;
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

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  uint32_t compositorVersion_ = 0;
  wl_shm* shm_ = nullptr;
  wl_seat* seat_ = nullptr;
  uint32_t seatCapabilities_ = 0;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  zwlr_screencopy_manager_v1* screenCopy_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  std::list<WaylandOutput> outputs_;  // a list: listeners hold pointers to its entries
};

}  // namespace tessal
