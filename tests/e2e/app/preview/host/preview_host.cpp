// A stand-in for the display settings' preview area: one top-level X window of the given
// size (black, so anything drawn into it shows), its id printed on standard output. It
// lives until it is killed or the display goes.
//   preview_host WIDTH HEIGHT [X Y [TITLE]]
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "x11/xcb_reply.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: preview_host WIDTH HEIGHT [X Y [TITLE]]\n", stderr);
    return 2;
  }
  const auto width = static_cast<uint16_t>(std::atoi(argv[1]));
  const auto height = static_cast<uint16_t>(std::atoi(argv[2]));
  const auto x = static_cast<int16_t>(argc > 4 ? std::atoi(argv[3]) : 0);
  const auto y = static_cast<int16_t>(argc > 4 ? std::atoi(argv[4]) : 0);
  const char* title = argc > 5 ? argv[5] : "preview host";

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fputs("preview_host: cannot open the display\n", stderr);
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t w = xcb_generate_id(c);
  const uint32_t values[] = {screen->black_pixel, 1u /* override-redirect: exactly here */};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, x, y, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(std::strlen(title)), title);
  xcb_map_window(c, w);
  xcb_flush(c);
  std::printf("%u\n", w);
  std::fflush(stdout);
  while (const tessal::XcbEvent e{xcb_wait_for_event(c)}) {
  }
  xcb_disconnect(c);
  return 0;
}
