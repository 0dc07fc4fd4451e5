// Checks over a view of pixels: the screen as it is now (live) or a
// snapshot the script took (shot). The text, the pictures and the boxes of
// a dialog are looked for where the layout puts them; cells and points off
// the screen are skipped, and some must be on it.
#pragma once

#include <SDL.h>
#include <stdint.h>

#include <functional>
#include <string>

using Pixels = std::function<uint16_t(int, int)>;

Pixels live();
Pixels shot(int n);

bool on_screen(int x, int y);
// Width of a text in 6-pixel cells.
int width(const std::string& text);
// Whether text is drawn in the white row of the font from x, y.
bool text_at(const Pixels& at, const std::string& text, int x, int y);
// Whether the opaque pixels of a w x h picture cut from source at sx, sy lie
// at x, y.
bool picture_at(const Pixels& at, SDL_Surface* source, int sx, int sy, int w, int h, int x, int y);
// Whether a box cut from tile lies at x, y, w, h: the tile's own pixels at
// both ends of row inner_y, black just beside them, and black lines just
// above and below.
bool tile_box_at(const Pixels& at, SDL_Surface* tile, int x, int y, int w, int h, int inner_y);
