#include "support/pixel_view.h"

#include "support/fixture.h"
#include "support/screen_check.h"

#include "platform/script.h"
#include "skins/skin.h"
#include "ui/draw.h"

#include <algorithm>

Pixels live() {
  return [](int x, int y) { return pixel(x, y); };
}
Pixels shot(int n) {
  return [n](int x, int y) { return script_snapshot_pixel(n, x, y); };
}

bool on_screen(int x, int y) { return x >= 0 && x < 320 && y >= 0 && y < 240; }
int width(const std::string& text) { return 6 * static_cast<int>(text.size()); }

// Whether text is drawn in the white row of the font from x, y: every pixel
// of its 6x9 cells that is ink in the font shows that ink, every other one
// is not white. Cells off the screen are skipped; some must be on it.
bool text_at(const Pixels& at, const std::string& text, int x, int y) {
  const Uint32 key = skin.font->format->colorkey;
  const uint16_t white_ink = rgb(255, 255, 255);
  int compared = 0;
  for (size_t i = 0; i < text.size(); i++) {
    const int glyph = glyph_x[static_cast<unsigned char>(text[i])];
    for (int gy = 0; gy < 9; gy++)
      for (int gx = 0; gx < 6; gx++) {
        const int sx = x + 6 * static_cast<int>(i) + gx, sy = y + gy;
        if (!on_screen(sx, sy)) continue;
        const uint16_t font = glyph ? surface_pixel(skin.font, glyph + gx, ROW_WHITE + gy) : static_cast<uint16_t>(key);
        if (font != key ? at(sx, sy) != font : at(sx, sy) == white_ink) return false;
        compared++;
      }
  }
  return compared > 0;
}

// Whether the opaque pixels of a w x h picture cut from source at sx, sy lie
// at x, y.
bool picture_at(const Pixels& at, SDL_Surface* source, int sx, int sy, int w, int h, int x, int y) {
  const Uint32 key = source->format->colorkey;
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

// Whether a box cut from tile lies at x, y, w, h: the tile's own pixels at
// both ends of row inner_y, black just beside them, and black lines just
// above and below. Points off the screen are skipped.
bool tile_box_at(const Pixels& at, SDL_Surface* tile, int x, int y, int w, int h, int inner_y) {
  const uint16_t black_px = rgb(0, 0, 0);
  const int left = std::max(x, 0) + 1, right = std::min(x + w, 320) - 2;
  struct Point {
    int x, y;
    bool from_tile;
  } points[] = {{x, inner_y, true},     {x + w - 1, inner_y, true}, {x - 1, inner_y, false}, {x + w, inner_y, false},
                {left, y - 1, false},   {right, y - 1, false},      {left, y + h, false},    {right, y + h, false}};
  int compared = 0;
  for (const Point& p : points) {
    if (!on_screen(p.x, p.y)) continue;
    if (at(p.x, p.y) != (p.from_tile ? surface_pixel(tile, p.x, p.y) : black_px)) return false;
    compared++;
  }
  return compared > 0;
}
