/*
 * Decides from the connection setup alone, with no further request to the server, whether a
 * screen's default visual can be drawn on. X11ScreenProblem finds the screen, searches its depths
 * for the root visual, and returns either an empty string or a sentence to print.
 */
#include "x11/screen_check.h"

#include <xcb/xcb.h>

namespace tessal {

namespace {
const char* ClassName(uint8_t c) {
  switch (c) {
    case XCB_VISUAL_CLASS_STATIC_GRAY: return "StaticGray";
    case XCB_VISUAL_CLASS_GRAY_SCALE: return "GrayScale";
    case XCB_VISUAL_CLASS_STATIC_COLOR: return "StaticColor";
    case XCB_VISUAL_CLASS_PSEUDO_COLOR: return "PseudoColor";
    case XCB_VISUAL_CLASS_TRUE_COLOR: return "TrueColor";
    case XCB_VISUAL_CLASS_DIRECT_COLOR: return "DirectColor";
    default: return "unknown";
  }
}
}  // namespace

std::string X11ScreenProblem(xcb_connection_t* c, int screenNumber) {
  if (c == nullptr || xcb_connection_has_error(c)) return "no connection to the X display";
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // A number past the last screen runs the iterator out, which the next check reports.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) return "the X display has no such screen";
  const xcb_screen_t* screen = it.data;
  // The windows are made with the root's visual, as the toolkit does by default.
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem;
       xcb_depth_next(&d)) {
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
         xcb_visualtype_next(&v)) {
      // Only the root visual counts. The first match settles the answer: 24-bit TrueColor passes,
      // while 8-bit PseudoColor and even 30-bit TrueColor are refused.
      if (v.data->visual_id != screen->root_visual) continue;
      const int depth = d.data->depth;
      if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && (depth == 24 || depth == 32))
        return {};
      return "the X screen is " + std::to_string(depth) + "-bit " + ClassName(v.data->_class) +
             "; Tessal draws only on a 24- or 32-bit TrueColor screen";
    }
  }
  return "the X screen's visual is not listed by the server";
}

}  // namespace tessal
