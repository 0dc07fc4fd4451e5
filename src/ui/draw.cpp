// Text in the bitmap font (fixed 6-pixel cells, or narrowed at blanks) and
// the centred notice box.
#include "ui/draw.h"

#include "core/pixels.h"
#include "settings/language.h"
#include "skins/skin.h"

#include <string.h>

uint16_t glyph_x[256];

void build_glyph_x() {
  for (int c = 0; c < 256; c++) glyph_x[c] = c < 32 || c == 255 ? 0 : static_cast<uint16_t>(6 * (c - 32));
}

void draw_text(SDL_Surface* target, const char* text, int x, int y, int row) {
  int pen = x;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c && pen < target->w; c++) {
    if (glyph_x[*c]) blit_rect(skin.font, target, glyph_x[*c], row, pen, y, 6, 9);
    pen += 6;
  }
}

void draw_text_compact(SDL_Surface* target, const char* text, int x, int y, int row) {
  int pen = x;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c && pen < target->w; c++) {
    blit_rect(skin.font, target, glyph_x[*c], row, pen, y, 6, 9);
    pen += glyph_x[c[1]] ? 6 : 2;
  }
}

void show_notice_box(SDL_Surface* target, Message n, Button button) {
  const char* text = message(n);
  int tw = 6 * static_cast<int>(strlen(text)) + (button != NO_BUTTON ? 16 : 0);
  // Halved by arithmetic shifts: a box wider than the screen goes left of 0.
  int tx = (320 - tw) >> 1;
  int bw = tw + 6;
  int bx = (320 - bw) >> 1;
  Uint32 white_colour = SDL_MapRGB(target->format, 255, 255, 255);
  fill_rect(target, bx, 114, bw, 12, SDL_MapRGB(target->format, 0, 0, 0));
  fill_rect(target, bx - 1, 114, 1, 12, white_colour);
  fill_rect(target, bx + bw, 114, 1, 12, white_colour);
  fill_rect(target, bx, 113, bw, 1, white_colour);
  fill_rect(target, bx, 126, bw, 1, white_colour);
  draw_text(target, text, tx, 116, ROW_WHITE);
  if (button != NO_BUTTON) blit_rect(skin.button_glyphs, target, button_glyph_x(button), 0, tx + tw - 10, 115, 10, 10);
}
