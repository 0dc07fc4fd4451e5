// Drawing primitives over SDL surfaces: the screen's black and white,
// filled rectangles and rectangle copies (colour keys honoured).
#pragma once

#include <SDL.h>

Uint32 black();
Uint32 white();
void fill_rect(SDL_Surface* target, int x, int y, int w, int h, Uint32 colour);
void blit_rect(SDL_Surface* source, SDL_Surface* target, int sx, int sy, int dx, int dy, int w, int h);
