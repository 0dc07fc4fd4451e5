#include "support/screen_check.h"

#include "platform/script.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "support/fixture.h"

#include <string.h>

uint16_t surface_pixel(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
}

PixelColour surface_colour(SDL_Surface* s, int x, int y) {
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  Uint32 value = 0;
  switch (s->format->BytesPerPixel) {
  case 1: value = *p; break;
  case 2: { Uint16 v; memcpy(&v, p, 2); value = v; break; }
  case 3: value = SDL_BYTEORDER == SDL_LIL_ENDIAN ? p[0] | p[1] << 8 | p[2] << 16 : p[2] | p[1] << 8 | p[0] << 16; break;
  default: memcpy(&value, p, 4); break;
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  PixelColour c{};
  SDL_GetRGB(value, s->format, &c.r, &c.g, &c.b);
  return c;
}

uint16_t at(int shot, int x, int y) { return shot < 0 ? pixel(x, y) : script_snapshot_pixel(shot, x, y); }

bool picture_at(int shot, SDL_Surface* source, int sx, int sy, int x, int y, int w, int h) {
  const uint16_t key = static_cast<uint16_t>(source->format->colorkey);
  int ink = 0;
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      uint16_t p = surface_pixel(source, sx + i, sy + j);
      if (p == key) continue;
      ink++;
      if (at(shot, x + i, y + j) != p) return false;
    }
  return ink > 0;
}

bool text_at(int shot, const std::string& text, int row, int x, int y) {
  const uint16_t key = static_cast<uint16_t>(skin.font->format->colorkey);
  for (size_t n = 0; n < text.size(); n++) {
    const int gx = 6 * (static_cast<unsigned char>(text[n]) - 32), cx = x + 6 * static_cast<int>(n);
    for (int j = 0; j < 9; j++)
      for (int i = 0; i < 6; i++) {
        const uint16_t p = surface_pixel(skin.font, gx + i, row + j);
        if (p != key && at(shot, cx + i, y + j) != p) return false;
      }
  }
  return true;
}

bool row_is(int shot, int x, int y, int w, uint16_t colour) {
  for (int i = 0; i < w; i++)
    if (at(shot, x + i, y) != colour) return false;
  return true;
}

bool column_is(int shot, int x, int y, int h, uint16_t colour) {
  for (int j = 0; j < h; j++)
    if (at(shot, x, y + j) != colour) return false;
  return true;
}

bool notice_shown(int shot, int n) {
  const int length = static_cast<int>(std::string(message(n)).size());
  const int bw = 6 * length + 6, bx = (320 - bw) >> 1;
  const uint16_t white = rgb(255, 255, 255);
  bool sides = true;
  for (int y = 114; y < 126; y++) sides = sides && at(shot, bx - 1, y) == white && at(shot, bx + bw, y) == white;
  return sides && row_is(shot, bx, 113, bw, white) && row_is(shot, bx, 126, bw, white) &&
         row_is(shot, bx, 114, bw, rgb(0, 0, 0)) && text_at(shot, message(n), 0, (320 - 6 * length) >> 1, 116);
}

bool no_notice_box(int shot) {
  const uint16_t white = rgb(255, 255, 255);
  return !(at(shot, 159, 113) == white && at(shot, 159, 114) == rgb(0, 0, 0) && at(shot, 159, 126) == white);
}

bool prompt_shown(int shot, int n) {
  const int tw = 6 * static_cast<int>(std::string(message(n)).size()) + 16;
  const int bx = (320 - (tw + 6)) >> 1;
  return row_is(shot, bx, 113, tw + 6, rgb(255, 255, 255)) && text_at(shot, message(n), 0, (320 - tw) >> 1, 116);
}

int centred(const std::string& text) { return (320 - 6 * static_cast<int>(text.size())) / 2; }

std::string cells() {
  std::string s;
  for (int c = 0x20; c <= 0x7E; c++)
    if (c != '&') s += strchr("\"*/:<>?\\|", c) ? '*' : static_cast<char>(c);
  return s;
}
