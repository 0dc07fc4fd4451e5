// Readers of the editable sources in assets/images.
//
// A picture sheet (icons, tools, button glyphs, ...) is text art with a
// colour legend:
//
//   ; a comment (only outside art blocks)
//   size 12 320                 the whole image, in pixels
//   cell 12 16                  one cell; cells are numbered left to right,
//                               then top to bottom
//   colour . 255 0 255 key      legend: one character, red, green, blue,
//   colour k  24 24 32 outline  then free words; the legend order is also the
//                               palette order of palette files
//   art 0 folder                cell number and free words, then the rows of
//   .kkkk.......                the cell, one character per pixel, ending at
//   ...                         an empty line
//
// Rows are exactly as wide as a cell; a block may have fewer rows than the
// cell, and whatever the art leaves out has the first legend colour.
//
// The font is one set of 6x9 glyphs, '#' ink and '.' blank:
//
//   glyphs  A      B      space
//           .###.. ####.. ......
//           (nine rows of 6-pixel groups, one group per name, separated by
//           single spaces)
//
// A name is the character itself or the word "space".
//
// A skin's sources may build on others: "include FILE" as the first line
// (FILE relative to the including one) takes that file's picture or glyphs,
// which the lines after it change. In a sheet, "recolour C R G B" gives the
// legend's character C another colour, and art blocks redraw whole cells;
// in a font, glyph blocks redraw characters, and four "ink R G B" lines
// give the colours of the font's rows (ordinary, marked, paste target,
// dimmed text), which are otherwise the built-in skin's.
#pragma once

#include "image.h"

#include <array>
#include <string>
#include <vector>

IndexedImage load_sheet(const std::string& path);

constexpr int GLYPH_FIRST = 32, GLYPH_LAST = 126, GLYPH_COUNT = GLYPH_LAST - GLYPH_FIRST + 1;
constexpr int GLYPH_WIDTH = 6, GLYPH_HEIGHT = 9;

// ink[code - GLYPH_FIRST][row][column]
using GlyphSet = std::array<std::array<std::array<bool, GLYPH_WIDTH>, GLYPH_HEIGHT>, GLYPH_COUNT>;
struct FontSource {
  GlyphSet glyphs{};
  std::vector<Rgb> inks; // none, or the four rows' colours from the top
};
FontSource load_font(const std::string& path);
