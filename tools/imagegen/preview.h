// Enlarged copies of the generated pictures and a mock screen that uses them,
// for looking at the artwork while drawing it.
#pragma once

#include "image.h"

#include <string>

// Writes image enlarged by scale, the key colour shown as a plain backdrop.
void write_enlarged(const std::string& path, const RgbImage& image, int scale);

// A vertical strip of cells laid out in rows of per_row cells, one-pixel
// gaps between them.
RgbImage cells_in_rows(const RgbImage& strip, int cell_w, int cell_h, int per_row);

// The white glyphs of the font in rows of per_row, each on a dark cell.
RgbImage glyph_table(const RgbImage& font, int per_row);

struct Artwork {
  RgbImage background, font, icons, tools, button_glyphs, logo, sort_arrows, version_label;
};
// A 320x240 screen in the manner of the file browser: panels, icons, text in
// the four colours and every glyph, enlarged by scale.
void write_mock_screen(const std::string& path, const Artwork& art, int scale);
