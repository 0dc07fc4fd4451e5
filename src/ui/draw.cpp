// Text in the bitmap font (fixed 6-pixel cells, or narrowed at blanks) and
// the centred notice box.
#include "ui/draw.h"

#include "core/layout.h"
#include "core/pixels.h"
#include "settings/language.h"
#include "skins/skin.h"

#include <string.h>

// Turns bytes of text into blits from the skin's font through a table of glyph positions, and
// builds the notice box from the same calls. build_glyph_x must run before any text is drawn:
// until then the table is all zero, which is BLANK_GLYPH_X, and draw_text shows nothing. Widths
// are counted in whole cells, so text_width matches draw_text but not the narrowed
// draw_text_compact.
uint16_t glyph_x[256];

void build_glyph_x() {
  for (int c = 0; c < 256; c++)
    glyph_x[c] = c < 32 || c == 255 ? BLANK_GLYPH_X : static_cast<uint16_t>(GLYPH_W * (c - 32));
}

// The cast to unsigned keeps codes from 128 up as valid table indexes. The text must not be NULL,
// though text_width accepts that.
void draw_text(SDL_Surface* target, const char* text, int x, int y, int row) {
  int pen = x;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c && pen < target->w; c++) {
    if (glyph_x[*c] != BLANK_GLYPH_X) blit_rect(skin.font, target, glyph_x[*c], row, pen, y, GLYPH_W, GLYPH_H);
    pen += GLYPH_W;
  }
}

void draw_text_compact(SDL_Surface* target, const char* text, int x, int y, int row) {
  int pen = x;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c && pen < target->w; c++) {
    blit_rect(skin.font, target, glyph_x[*c], row, pen, y, GLYPH_W, GLYPH_H);
    // The step depends on the next byte: in "AB C" the B is followed by a blank and moves the pen
    // by COMPACT_GAP_W only. The last character looks at the terminator, which is still inside the
    // string.
    pen += glyph_x[c[1]] != BLANK_GLYPH_X ? GLYPH_W : COMPACT_GAP_W;
  }
}

void draw_glyph_cell(SDL_Surface* target, int cell_x, int x, int y) {
  blit_rect(skin.button_glyphs, target, cell_x, 0, x, y, BUTTON_GLYPH_SIDE, BUTTON_GLYPH_SIDE);
}

void draw_button_glyph(SDL_Surface* target, int button, int x, int y) {
  draw_glyph_cell(target, button_glyph_x(button), x, y);
}

int text_width(const char* text) { return text ? GLYPH_W * static_cast<int>(strlen(text)) : 0; }

int centred_x(int width) { return (SCREEN_W - width) / 2; }

void show_notice_box(SDL_Surface* target, Message n, Button button) {
  const char* text = message(n);
  // The button's room counts as part of the text, so the two are centred together and the button
  // ends at tx + tw.
  int tw = text_width(text) + (button != NO_BUTTON ? NOTICE_BUTTON_ROOM : 0);
  // A box wider than the screen goes left of 0.
  int tx = centred_x(tw);
  int bw = tw + NOTICE_MARGIN_W;
  int bx = centred_x(bw);
  // The white top line takes NOTICE_TOP itself, so the black box starts one pixel lower.
  const int box_y = NOTICE_TOP + 1;
  Uint32 white_colour = SDL_MapRGB(target->format, 255, 255, 255);
  fill_rect(target, bx, box_y, bw, NOTICE_H, SDL_MapRGB(target->format, 0, 0, 0));
  fill_rect(target, bx - 1, box_y, 1, NOTICE_H, white_colour);
  fill_rect(target, bx + bw, box_y, 1, NOTICE_H, white_colour);
  fill_rect(target, bx, NOTICE_TOP, bw, 1, white_colour);
  fill_rect(target, bx, box_y + NOTICE_H, bw, 1, white_colour);
  draw_text(target, text, tx, NOTICE_TEXT_Y, ROW_WHITE);
  if (button != NO_BUTTON) draw_button_glyph(target, button, tx + tw - BUTTON_GLYPH_SIDE, NOTICE_BUTTON_Y);
}
