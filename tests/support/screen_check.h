// Checks of what a frame shows, on the screen as it is now or on a snapshot
// the script took: text of the skin's font, pictures, boxes cut from a tile,
// lines of one colour, the notice box. Every check takes what it looks for
// first and where last; cells and points off the screen are skipped, and
// some must be on it.
#pragma once

#include <SDL.h>
#include <stdint.h>

#include <string>

// Where pixels are read: snapshot n of the script (a number converts), or
// with live() the screen as it is now.
struct Pixels {
  int shot;                  // -1: the screen
  Pixels(int n) : shot(n) {} // implicit: a snapshot's number reads as its pixels
  uint16_t operator()(int x, int y) const;
};
Pixels live();
Pixels shot(int n);
uint16_t at(const Pixels& view, int x, int y);

bool on_screen(int x, int y);
// A pixel of a 16-bit surface.
uint16_t surface_pixel(SDL_Surface* s, int x, int y);
// The colour of a pixel of a surface of 1 to 4 bytes a pixel (a picture
// read from a file).
struct PixelColour {
  Uint8 r, g, b;
  bool operator==(const PixelColour& o) const { return r == o.r && g == o.g && b == o.b; }
};
PixelColour surface_colour(SDL_Surface* s, int x, int y);

// Width of a text in 6-pixel cells, and x of a text centred on the screen.
int width(const std::string& text);
int centred(const std::string& text);
// Whether text is drawn in the colour row of the font (ROW_WHITE, ...) from
// x, y, in 6-pixel cells: every pixel of a cell that is ink in the font's
// glyph shows that ink, and no other pixel of the cell has the row's ink
// colour. A byte the font has no glyph for (below 32, past its last glyph)
// and a blank are cells without ink: " " checks that nothing is drawn.
bool text_at(const Pixels& at, const std::string& text, int row, int x, int y);
// Whether the opaque pixels of a w x h picture cut from source at sx, sy
// lie at x, y.
bool picture_at(const Pixels& at, SDL_Surface* source, int sx, int sy, int w, int h, int x, int y);
// Whether a box cut from tile lies at x, y, w, h: the tile's own pixels at
// both ends of row inner_y, black just beside them, and black lines just
// above and below.
bool tile_box_at(const Pixels& at, SDL_Surface* tile, int x, int y, int w, int h, int inner_y);
bool row_is(const Pixels& at, int x, int y, int w, uint16_t colour);
bool column_is(const Pixels& at, int x, int y, int h, uint16_t colour);
// The notice box of message n: black, white one-pixel borders just outside,
// the message in white.
bool notice_shown(const Pixels& at, int n);
bool no_notice_box(const Pixels& at);
// The browser's prompt of message n: the box with the message and a button
// picture after it.
bool prompt_shown(const Pixels& at, int n);
// The keyboard's 94 cells, '*' for the characters names may not hold.
std::string cells();
