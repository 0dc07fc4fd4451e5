/*
 * Compares what is on the live screen, or in a snapshot the script took, with what the font, a
 * picture or a tile would have put there, one 16-bit pixel at a time. The checks take a view and
 * read it through its call operator, so the same check serves both sources. The text, picture and
 * box checks skip points off the screen and fail if nothing was left to compare. The notice and
 * prompt checks build on these, working out the box from the message's width as a centred layout
 * does.
 */
#include "support/screen_check.h"

#include "platform/script.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "support/fixture.h"
#include "ui/draw.h"

#include <string.h>

#include <algorithm>

uint16_t Pixels::operator()(int x, int y) const {
  // A negative shot means the live screen, where a point off the screen reads as 0; snapshot
  // coordinates are passed on unchecked.
  if (shot >= 0) return script_snapshot_pixel(shot, x, y);
  return on_screen(x, y) ? pixel(x, y) : 0;
}
Pixels live() { return Pixels(-1); }
Pixels shot(int n) { return Pixels(n); }
uint16_t at(const Pixels& view, int x, int y) { return view(x, y); }

bool on_screen(int x, int y) { return x >= 0 && x < 320 && y >= 0 && y < 240; }

uint16_t surface_pixel(SDL_Surface* s, int x, int y) {
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  // The pitch counts bytes, so the row is stepped over before the cast to 16-bit pixels. Only
  // surfaces of two bytes a pixel read rightly here, and x and y must lie inside.
  const uint16_t value = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return value;
}

PixelColour surface_colour(SDL_Surface* s, int x, int y) {
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  Uint32 value = 0;
  switch (s->format->BytesPerPixel) {
  case 1: value = *p; break;
  case 2: {
    Uint16 v;
    memcpy(&v, p, 2);
    value = v;
    break;
  }
  case 3:
    // No integer type has three bytes, so the value is put together in the machine's byte order,
    // as SDL_GetRGB expects it.
    value = SDL_BYTEORDER == SDL_LIL_ENDIAN ? p[0] | p[1] << 8 | p[2] << 16 : p[2] | p[1] << 8 | p[0] << 16;
    break;
  default: memcpy(&value, p, 4); break;
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  PixelColour c{};
  SDL_GetRGB(value, s->format, &c.r, &c.g, &c.b);
  return c;
}

int width(const std::string& text) { return 6 * static_cast<int>(text.size()); }
int centred(const std::string& text) { return (320 - width(text)) / 2; }

namespace {

// x of the glyph of byte c in the font (from code 32 on, 6 pixels each), or
// -1 where the font has none.
int font_glyph_x(unsigned char c) {
  // 'A' (65) gives 6 * 33 = 198; a glyph counts only if its whole cell fits in the font's width.
  const int x = 6 * (c - 32);
  return c >= 32 && x + 6 <= skin.font->w ? x : -1;
}

// The ink colour of a colour row of the font: its first pixel that is not
// the colour key.
uint16_t row_ink(int row, uint16_t key) {
  for (int y = row; y < row + 9; y++)
    for (int x = 0; x < skin.font->w; x++)
      if (surface_pixel(skin.font, x, y) != key) return surface_pixel(skin.font, x, y);
  return key;
}

} // namespace

bool text_at(const Pixels& at, const std::string& text, int row, int x, int y) {
  const uint16_t key = static_cast<uint16_t>(skin.font->format->colorkey);
  const uint16_t ink = row_ink(row, key);
  int compared = 0;
  for (size_t i = 0; i < text.size(); i++) {
    const int glyph = font_glyph_x(static_cast<unsigned char>(text[i]));
    for (int gy = 0; gy < 9; gy++)
      for (int gx = 0; gx < 6; gx++) {
        const int sx = x + 6 * static_cast<int>(i) + gx, sy = y + gy;
        if (!on_screen(sx, sy)) continue;
        const uint16_t font = glyph >= 0 ? surface_pixel(skin.font, glyph + gx, row + gy) : key;
        // Where the font has no ink, any colour but the ink passes, so text may stand over a
        // picture. A byte without a glyph is checked as a blank cell.
        if (font != key ? at(sx, sy) != font : at(sx, sy) == ink) return false;
        compared++;
      }
  }
  return compared > 0;
}

bool picture_at(const Pixels& at, SDL_Surface* source, int sx, int sy, int w, int h, int x, int y) {
  const uint16_t key = static_cast<uint16_t>(source->format->colorkey);
  int compared = 0;
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      const uint16_t p = surface_pixel(source, sx + i, sy + j);
      if (p == key || !on_screen(x + i, y + j)) continue;
      if (at(x + i, y + j) != p) return false;
      compared++;
    }
  return compared > 0;
}

bool tile_box_at(const Pixels& at, SDL_Surface* tile, int x, int y, int w, int h, int inner_y) {
  const uint16_t black_px = rgb(0, 0, 0);
  // One pixel inside the visible ends: x = 10, w = 100 gives 11 and 108, x = -5, w = 330 gives 1
  // and 318.
  const int left = std::max(x, 0) + 1, right = std::min(x + w, 320) - 2;
  struct Point {
    int x, y;
    bool from_tile;
  } points[] = {{x, inner_y, true},   {x + w - 1, inner_y, true}, {x - 1, inner_y, false}, {x + w, inner_y, false},
                {left, y - 1, false}, {right, y - 1, false},      {left, y + h, false},    {right, y + h, false}};
  int compared = 0;
  for (const Point& p : points) {
    if (!on_screen(p.x, p.y)) continue;
    // The tile is read at screen coordinates, not relative to the box, so it must cover the points
    // tested.
    if (at(p.x, p.y) != (p.from_tile ? surface_pixel(tile, p.x, p.y) : black_px)) return false;
    compared++;
  }
  return compared > 0;
}

// Unlike the checks above, this skips nothing off the screen, and a width of 0 passes.
bool row_is(const Pixels& at, int x, int y, int w, uint16_t colour) {
  for (int i = 0; i < w; i++)
    if (at(x + i, y) != colour) return false;
  return true;
}

bool column_is(const Pixels& at, int x, int y, int h, uint16_t colour) {
  for (int j = 0; j < h; j++)
    if (at(x, y + j) != colour) return false;
  return true;
}

bool notice_shown(const Pixels& at, int n) {
  const std::string text = message(static_cast<Message>(n));
  // Ten characters give bw = 66 and bx = 127, with side lines at 126 and 193 and the text from
  // 130.
  const int bw = width(text) + 6, bx = (320 - bw) >> 1;
  const uint16_t white = rgb(255, 255, 255);
  bool sides = true;
  for (int y = 114; y < 126; y++) sides = sides && at(bx - 1, y) == white && at(bx + bw, y) == white;
  return sides && row_is(at, bx, 113, bw, white) && row_is(at, bx, 126, bw, white) &&
         row_is(at, bx, 114, bw, rgb(0, 0, 0)) && text_at(at, text, ROW_WHITE, (320 - width(text)) >> 1, 116);
}

bool no_notice_box(const Pixels& at) {
  const uint16_t white = rgb(255, 255, 255);
  // A centred notice of any width crosses column 159, so these three points serve whatever its
  // message.
  return !(at(159, 113) == white && at(159, 114) == rgb(0, 0, 0) && at(159, 126) == white);
}

bool prompt_shown(const Pixels& at, int n) {
  const std::string text = message(static_cast<Message>(n));
  // The 16 extra pixels lie right of the text: ten characters give tw = 76, a line from 119 and
  // text from 122.
  const int tw = width(text) + 16, bx = (320 - (tw + 6)) >> 1;
  return row_is(at, bx, 113, tw + 6, rgb(255, 255, 255)) && text_at(at, text, ROW_WHITE, (320 - tw) >> 1, 116);
}

std::string cells() {
  std::string s;
  for (int c = 0x20; c <= 0x7E; c++)
    if (c != '&') s += strchr("\"*/:<>?\\|", c) ? '*' : static_cast<char>(c);
  return s;
}
