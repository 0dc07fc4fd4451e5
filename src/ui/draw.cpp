// Text and drawing primitives: rectangles, copies, text in the bitmap font
// (fixed 6-pixel cells, or narrowed at blanks) and the centred notice box.
#include "ui/draw.h"

#include "app/shell.h"
#include "settings/language.h"
#include "skins/skin.h"

#include <string.h>

uint16_t glyph_x[256];

void build_glyph_x() {
  for (int c = 0; c < 256; c++) glyph_x[c] = c < 32 || c == 255 ? 0 : static_cast<uint16_t>(6 * (c - 32));
}

Uint32 black() { return SDL_MapRGB(screen->format, 0, 0, 0); }
Uint32 white() { return SDL_MapRGB(screen->format, 255, 255, 255); }

namespace {
// SDL rectangles hold 16-bit coordinates: anything that does not fit lies far
// off the 320x240 screen and draws nothing.
bool fits_16(int x, int y, int w, int h) { return x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767 && w <= 65535 && h <= 65535; }
} // namespace

void fill_rect(SDL_Surface* target, int x, int y, int w, int h, Uint32 colour) {
  if (w <= 0 || h <= 0 || !fits_16(x, y, w, h)) return;
  SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_FillRect(target, &r, colour);
}

void blit_rect(SDL_Surface* source, SDL_Surface* target, int sx, int sy, int dx, int dy, int w, int h) {
  if (!source || w <= 0 || h <= 0 || !fits_16(dx, dy, w, h) || !fits_16(sx, sy, w, h)) return;
  SDL_Rect from = {static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_Rect to = {static_cast<Sint16>(dx), static_cast<Sint16>(dy), 0, 0};
  SDL_UpperBlit(source, &from, target, &to);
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

void show_notice_box(SDL_Surface* target, int n, int button) {
  const char* text = message(n);
  int tw = 6 * static_cast<int>(strlen(text)) + (button ? 16 : 0);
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
  if (button) blit_rect(skin.button_glyphs, target, 10 * (button - 12), 0, tx + tw - 10, 115, 10, 10);
}
