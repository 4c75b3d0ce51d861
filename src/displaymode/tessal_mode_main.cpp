/*
 * Starts the display mode and returns its result as the exit status.
 */
#include "displaymode/display_mode.h"

int main(int argc, char** argv) { return tessal::RunDisplayMode(argc, argv); }
