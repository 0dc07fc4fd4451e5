// SDL set-up for what converts skin pictures outside the program's own
// start-up: the tests of skins, the checker, the contact sheet and the
// fuzz targets.
#pragma once

// Starts SDL's video and makes screen (platform/platform.h) the SCREEN_W x
// SCREEN_H 16-bit surface the pictures are converted to, as the console's
// display is. SDL_VIDEODRIVER chooses the driver (dummy: no window).
// Returns false when SDL cannot start or give the surface.
bool open_screen();
