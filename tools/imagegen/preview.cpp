/*
 * Composes the drawn artwork into enlarged PNGs for looking at by eye. Pictures are first
 * assembled at their real size, either as grids of cells or as a mock screen, and only then scaled
 * up and written. The transparent key colour is resolved on the way: blit skips it, and the grid
 * and enlarging code put a visible colour in its place.
 */
#include "preview.h"

#include "writers.h"

#include <vector>

namespace {

constexpr Rgb BACKDROP{206, 214, 226};

// Integer division repeats each source pixel as a scale by scale block with hard edges: at scale
// 3, output columns 3 to 5 all read source column 1. The scale must be at least 1.
RgbImage enlarge(const RgbImage& image, int scale) {
  RgbImage out(image.width * scale, image.height * scale);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.at(x, y) = image.at(x / scale, y / scale);
  return out;
}

// Only the target is clipped; the source rectangle must lie wholly inside its picture.
void blit(RgbImage& target, const RgbImage& source, int sx, int sy, int dx, int dy, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int tx = dx + x, ty = dy + y;
      if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
      const Rgb& c = source.at(sx + x, sy + y);
      if (c != KEY_MAGENTA) target.at(tx, ty) = c;
    }
}

// Nothing is clipped here, so the rectangle must fit the target. A factor from 0 to 1 keeps each
// product in a byte; fractions are cut off, so 206 at 0.45 becomes 92.
void darken(RgbImage& target, int x0, int y0, int w, int h, double factor) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      Rgb& c = target.at(x, y);
      c = Rgb{uint8_t(c.r * factor), uint8_t(c.g * factor), uint8_t(c.b * factor)};
    }
}

// row is the pixel row of an ink band in the font strip: 0, 9, 18 or 27. '0' (48) is copied from
// column 6 * 16 = 96. A character outside 32 to 126 draws nothing but still takes its 6 pixels.
void text(RgbImage& target, const RgbImage& font, const std::string& s, int x, int y, int row) {
  for (unsigned char ch : s) {
    if (ch >= 32 && ch <= 126) blit(target, font, 6 * (ch - 32), row, x, y, 6, 9);
    x += 6;
  }
}

} // namespace

RgbImage cells_in_rows(const RgbImage& strip, int cell_w, int cell_h, int per_row) {
  // Rounds up so that a part-filled last row gets space: 21 cells at 10 per row need 3 rows.
  const int cells = strip.height / cell_h, rows = (cells + per_row - 1) / per_row;
  RgbImage out(per_row * (cell_w + 1), rows * (cell_h + 1), Rgb{120, 128, 140});
  for (int i = 0; i < cells; ++i)
    for (int y = 0; y < cell_h; ++y)
      for (int x = 0; x < cell_w; ++x)
        out.at(i % per_row * (cell_w + 1) + x, i / per_row * (cell_h + 1) + y) = strip.at(x, i * cell_h + y);
  return out;
}

// Shows just the first ink band. Glyph 16 at 16 per row starts the second row, at (1, 11).
RgbImage glyph_table(const RgbImage& font, int per_row) {
  const int glyphs = font.width / 6, rows = (glyphs + per_row - 1) / per_row;
  RgbImage out(per_row * 7 + 1, rows * 10 + 1, Rgb{70, 78, 96});
  for (int i = 0; i < glyphs; ++i)
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 6; ++x) {
        const Rgb c = font.at(i * 6 + x, y);
        out.at(1 + i % per_row * 7 + x, 1 + i / per_row * 10 + y) = c == KEY_MAGENTA ? Rgb{40, 44, 56} : c;
      }
  return out;
}

void write_enlarged(const std::string& path, const RgbImage& image, int scale) {
  // Works on a copy, as the caller's artwork is still needed with its key colour for the mock
  // screen.
  RgbImage shown = image;
  for (Rgb& c : shown.pixels)
    if (c == KEY_MAGENTA) c = BACKDROP;
  write_png(path, enlarge(shown, scale));
}

// Needs a background of at least 320x240 and all the sheets loaded, since neither darken nor blit
// checks what it reads.
void write_mock_screen(const std::string& path, const Artwork& art, int scale) {
  RgbImage screen = art.background;
  darken(screen, 0, 0, 320, 18, 0.45);
  darken(screen, 4, 22, 200, 170, 0.6);
  darken(screen, 208, 22, 108, 170, 0.6);
  darken(screen, 0, 196, 320, 44, 0.6);

  blit(screen, art.logo, 0, 0, 4, 2, art.logo.width, art.logo.height);
  blit(screen, art.version_label, 0, 0, 96, 11, art.version_label.width, art.version_label.height);
  text(screen, art.font, "/mnt/sd/games", 140, 5, 0);

  const char* names[] = {"Favourites",      "..",       "music",     "readme-1.txt", "Game_0.gpe", "setup.ini",
                         "Song (live).ogg", "clip.avi", "photo.png", "notes.txt",    "sys@{x}",    "jump-quickly.bin"};
  const int icon_cells[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3};
  for (int i = 0; i < 12; ++i) {
    const int y = 25 + i * 14;
    blit(screen, art.icons, 0, 16 * icon_cells[i], 8, y, 12, 12);
    const int row = i == 4 ? 9 : i == 5 ? 18 : i == 9 ? 27 : 0;
    text(screen, art.font, names[i], 24, y + 2, row);
  }
  // Drawn over list rows 4 and 6, whose y comes from the same 25 + i * 14 as in the loop above.
  blit(screen, art.icons, 0, 16 * 18, 190, 25 + 4 * 14, 12, 12);
  blit(screen, art.icons, 0, 16 * 19, 190, 25 + 6 * 14, 12, 12);
  blit(screen, art.sort_arrows, 0, 0, 190, 26, 7, 7);
  blit(screen, art.sort_arrows, 7, 7, 190, 36, 7, 7);

  const char* lines[] = {"The quick brown",  "fox jumps over", "the lazy dog.",   "PACK MY BOX WITH", "FIVE DOZEN JUGS",
                         "0O 1lI| 5S 2Z 8B", "gjpqy,;: \"'`",  "~!@#$%^&*()_+-=", "[]{}<>?/\\"};
  for (int i = 0; i < 9; ++i) text(screen, art.font, lines[i], 212, 26 + i * 11, i % 4 == 3 ? 9 : 0);
  text(screen, art.font, "Copy 3 files?", 212, 128, 18);
  text(screen, art.font, "12.4 MB free", 212, 140, 27);

  for (int i = 0; i < 8; ++i) blit(screen, art.tools, 17 * i, 0, 8 + 19 * i, 200, 17, 16);
  for (int i = 0; i < 8; ++i) blit(screen, art.tools, 17 * i, 16, 8 + 19 * i, 218, 17, 16);
  for (int i = 0; i < 8; ++i)
    blit(screen, art.button_glyphs, 10 * i, 0, 170 + 12 * (i % 4), 202 + 14 * (i / 4), 10, 10);
  text(screen, art.font, "Open", 222, 203, 0);
  text(screen, art.font, "Back", 270, 203, 0);

  // Below the screen: the white glyph row, in two halves.
  RgbImage sheet(320, 240 + 22, BACKDROP);
  blit(sheet, screen, 0, 0, 0, 0, 320, 240);
  blit(sheet, art.font, 0, 0, 0, 241, 320, 9);
  // Continues at font column 320, so glyph 53 (columns 318 to 323) is split between the two
  // halves.
  blit(sheet, art.font, 320, 0, 0, 252, art.font.width - 320, 9);
  write_png(path, enlarge(sheet, scale));
}
