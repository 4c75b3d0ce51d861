// A pointer for the Wayland tests: moves it and presses its buttons through the
// compositor's virtual pointer, since no input device exists on a headless compositor.
// Usage: virtual_pointer STEP...   where STEP is "move DX DY", "click BUTTON" (Linux
// button code, 272 the left one) or "wait MS".
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}

uint32_t Now() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fputs("virtual_pointer: no Wayland compositor\n", stderr);
    return 1;
  }
  static const wl_registry_listener listener = {Global, GlobalRemove};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, nullptr);
  wl_display_roundtrip(display);
  if (!manager) {
    std::fputs("virtual_pointer: the compositor offers no virtual pointer\n", stderr);
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr);
  wl_display_roundtrip(display);
  // Clients hear of the new pointer device before the first event.
  Wait(300);
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    if (step == "move" && i + 2 < argc) {
      const double dx = std::atof(argv[i + 1]), dy = std::atof(argv[i + 2]);
      i += 2;
      zwlr_virtual_pointer_v1_motion(pointer, Now(), wl_fixed_from_double(dx),
                                     wl_fixed_from_double(dy));
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (step == "click" && i + 1 < argc) {
      const auto button = static_cast<uint32_t>(std::atoi(argv[++i]));
      zwlr_virtual_pointer_v1_button(pointer, Now(), button, WL_POINTER_BUTTON_STATE_PRESSED);
      zwlr_virtual_pointer_v1_frame(pointer);
      wl_display_roundtrip(display);
      zwlr_virtual_pointer_v1_button(pointer, Now(), button, WL_POINTER_BUTTON_STATE_RELEASED);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (step == "wait" && i + 1 < argc) {
      Wait(std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "virtual_pointer: unknown step \"%s\"\n", step.c_str());
      return 2;
    }
    wl_display_roundtrip(display);
  }
  Wait(100);
  wl_display_disconnect(display);
  return 0;
}
