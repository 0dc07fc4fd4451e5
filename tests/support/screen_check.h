// Checks of what a frame shows, on the screen or on a snapshot the script
// took: pictures and text of the skin at a place, lines of one colour, the
// notice box. A shot of -1 means the screen as it is now.
#pragma once

#include <SDL.h>
#include <stdint.h>

#include <string>

uint16_t surface_pixel(SDL_Surface* s, int x, int y);
// The colour of a pixel of a surface of 1 to 4 bytes a pixel (a picture
// read from a file).
struct PixelColour {
  Uint8 r, g, b;
  bool operator==(const PixelColour& o) const { return r == o.r && g == o.g && b == o.b; }
};
PixelColour surface_colour(SDL_Surface* s, int x, int y);
uint16_t at(int shot, int x, int y);
// Whether the w x h picture of source at (sx, sy) shows at (x, y): every
// pixel of it that is not the colour key is there.
bool picture_at(int shot, SDL_Surface* source, int sx, int sy, int x, int y, int w, int h);
// Text in a colour row of the font, in 6-pixel cells from (x, y).
bool text_at(int shot, const std::string& text, int row, int x, int y);
bool row_is(int shot, int x, int y, int w, uint16_t colour);
bool column_is(int shot, int x, int y, int h, uint16_t colour);
// The notice box of message n: black, white one-pixel borders just outside,
// the message in white.
bool notice_shown(int shot, int n);
bool no_notice_box(int shot);
// The browser's prompt of message n: the box with the message and a button
// picture after it.
bool prompt_shown(int shot, int n);
// x of a text centred on the screen.
int centred(const std::string& text);
// The keyboard's 94 cells, '*' for the characters names may not hold.
std::string cells();
