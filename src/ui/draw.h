// Text in the bitmap font, and the notice box.
#pragma once

#include "core/message.h"
#include "platform/buttons.h"

#include <SDL.h>
#include <stdint.h>

// Colour rows of the font.
const int ROW_WHITE = 0;
const int ROW_RED = 9;
const int ROW_GREEN = 18;
const int ROW_GREY = 27;

// x of each code's glyph in the font; a code without one has the space's
// blank cell, BLANK_GLYPH_X, and shows as a blank (nothing is drawn).
const uint16_t BLANK_GLYPH_X = 0;
extern uint16_t glyph_x[256];
void build_glyph_x();

void draw_text(SDL_Surface* target, const char* text, int x, int y, int row);
// The width of a text in the font, GLYPH_W pixels a byte (0 for none).
int text_width(const char* text);
// The x that centres something this wide on the screen (the dialogs, their
// footers, the settings screen, the notice box, the keyboard's strip); one
// wider than the screen starts left of 0.
int centred_x(int width);
void draw_text_compact(SDL_Surface* target, const char* text, int x, int y, int row);
// A 10x10 cell of the skin's button pictures at x, y: the cell at cell_x
// (GLYPH_LEFT_X, GLYPH_RIGHT_X, skins/skin.h), or the picture of a button
// (its cell is button_glyph_x).
void draw_glyph_cell(SDL_Surface* target, int cell_x, int x, int y);
void draw_button_glyph(SDL_Surface* target, int button, int x, int y);
// The box over the middle of the screen with a message, and the picture of
// a button after it unless button is NO_BUTTON.
void show_notice_box(SDL_Surface* target, Message n, Button button);
