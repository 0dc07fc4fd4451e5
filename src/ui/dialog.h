// Modal dialogs: framed boxes, the layout rule, the frame loop, and the
// overwrite and quit confirmations.
#pragma once

#include <SDL.h>

void draw_tile_box(SDL_Surface* tile, SDL_Surface* target, int x, int y, int w, int h);
int confirm_overwrite(const char* path, const char* name);
int confirm_quit();
