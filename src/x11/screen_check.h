#pragma once
// Whether the windows can be drawn on the X screen at all: they are painted in 32-bit
// colour, which needs a TrueColor default visual of depth 24 or 32. An 8-bit screen
// would take the keyboard and show nothing.

#include <string>

typedef struct xcb_connection_t xcb_connection_t;

namespace tessal {

// Empty when the default screen of the connection can be drawn on; otherwise what is
// wrong with it, as one line for standard error ("the X screen has 8-bit PseudoColor
// ...").
std::string X11ScreenProblem(xcb_connection_t* c, int screenNumber);

}  // namespace tessal
