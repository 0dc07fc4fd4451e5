/*
 * Parses the text sources into an IndexedImage or a FontSource and throws std::runtime_error at
 * the first mistake. Both readers load a whole file into Lines, take one line at a time through
 * its cursor and branch on the first word; a drawing keyword then takes the rows below it through
 * the same cursor. An include calls the reader again for the other file and uses the finished
 * result as the starting state, so it has to precede everything else. Whether enough was given is
 * checked after the last line.
 */
#include "sources.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// A file held in memory, with next as the index of the first line not yet taken. text does not
// change after construction, so the readers may keep references into it while next moves on.
struct Lines {
  std::string path;
  std::vector<std::string> text;
  size_t next = 0;

  explicit Lines(const std::string& file) : path(file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::string line;
    while (std::getline(in, line)) {
      // Without this an empty line of a CRLF file would still hold one character, and an art block
      // would not end there.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      text.push_back(line);
    }
  }
  bool done() const { return next >= text.size(); }
  // Line number (from 1) of the line last taken.
  size_t number() const { return next; }
  [[noreturn]] void fail(const std::string& message) const {
    throw std::runtime_error(path + ":" + std::to_string(number()) + ": " + message);
  }
};

bool blank_or_comment(const std::string& line) {
  size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == ';';
}

// Both limits are allowed values. A missing word, a word that is no number and a number too big
// for int all fail the extraction and give the "expected" message.
int read_int(std::istringstream& words, const Lines& lines, const char* what, int low, int high) {
  int value = 0;
  if (!(words >> value)) lines.fail(std::string("expected ") + what);
  if (value < low || value > high)
    lines.fail(std::string(what) + " must be between " + std::to_string(low) + " and " + std::to_string(high));
  return value;
}

} // namespace

namespace {

// A path named in a source, relative to that source's folder.
std::string beside(const std::string& source, const std::string& name) {
  // An absolute name stands as it is. Otherwise "skins/a.txt" naming "../b.txt" gives
  // "skins/../b.txt", while a source without a slash leaves the name alone.
  if (!name.empty() && name[0] == '/') return name;
  const size_t slash = source.rfind('/');
  return slash == std::string::npos ? name : source.substr(0, slash + 1) + name;
}

// Stops after three numbers, so free words behind them stay unread. The range check comes before
// the narrowing, so no value wraps in uint8_t.
Rgb read_colour(std::istringstream& words, const Lines& lines) {
  Rgb c;
  c.r = uint8_t(read_int(words, lines, "red", 0, 255));
  c.g = uint8_t(read_int(words, lines, "green", 0, 255));
  c.b = uint8_t(read_int(words, lines, "blue", 0, 255));
  return c;
}

// What an including sheet needs to carry on from: sizes and legend as well as the picture. legend
// maps a character to its index in palette.
struct Sheet {
  int width = 0, height = 0, cell_w = 0, cell_h = 0;
  std::map<char, uint8_t> legend;
  std::vector<Rgb> palette;
  IndexedImage image;
};

Sheet read_sheet(const std::string& path, int depth) {
  Lines lines(path);
  Sheet sheet;
  // These references stay valid when an include assigns to sheet, because that replaces the
  // members' contents and not the members themselves.
  int& width = sheet.width;
  int& height = sheet.height;
  int& cell_w = sheet.cell_w;
  int& cell_h = sheet.cell_h;
  std::map<char, uint8_t>& legend = sheet.legend;
  std::vector<Rgb>& palette = sheet.palette;
  IndexedImage& image = sheet.image;
  std::vector<bool> cell_drawn;
  bool first_line = true;

  while (!lines.done()) {
    const std::string& line = lines.text[lines.next++];
    if (blank_or_comment(line)) continue;
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    const bool at_start = first_line;
    first_line = false;
    if (keyword == "include") {
      std::string name;
      if (!at_start || !(words >> name)) lines.fail("include FILE comes first, before anything else");
      // depth is 0 for the file first asked for, so eight includes may nest, and a file that
      // includes itself ends here instead of recursing on and on.
      if (depth >= 8) lines.fail("includes nest too deep");
      sheet = read_sheet(beside(path, name), depth + 1);
      // The flags start anew, so this file may redraw an inherited cell, though still only once.
      if (!image.pixels.empty()) cell_drawn.assign(size_t((width / cell_w) * (height / cell_h)), false);
    } else if (keyword == "recolour") {
      std::string symbol;
      if (!(words >> symbol) || symbol.size() != 1 || !legend.count(symbol[0]))
        lines.fail("recolour names a character of the legend");
      const Rgb c = read_colour(words, lines);
      // An existing picture already got its palette when it was created, so the new colour has to
      // reach both lists. The pixels hold indices and need no change.
      palette[legend[symbol[0]]] = c;
      if (!image.pixels.empty()) image.palette[legend[symbol[0]]] = c;
    } else if (keyword == "size") {
      width = read_int(words, lines, "width", 1, 4096);
      height = read_int(words, lines, "height", 1, 4096);
    } else if (keyword == "cell") {
      cell_w = read_int(words, lines, "cell width", 1, 4096);
      cell_h = read_int(words, lines, "cell height", 1, 4096);
    } else if (keyword == "colour") {
      std::string symbol;
      if (!(words >> symbol) || symbol.size() != 1) lines.fail("a legend entry names one character");
      if (legend.count(symbol[0])) lines.fail("'" + symbol + "' is already in the legend");
      if (palette.size() == 256) lines.fail("a legend holds at most 256 colours");
      const Rgb c = read_colour(words, lines);
      // The size before the push is the new colour's index; the limit of 256 above keeps it within
      // uint8_t.
      legend[symbol[0]] = uint8_t(palette.size());
      palette.push_back(c);
    } else if (keyword == "art") {
      if (!width || !cell_w) lines.fail("size and cell come before the art");
      if (palette.empty()) lines.fail("the legend comes before the art");
      if (width % cell_w || height % cell_h) lines.fail("the image is not a whole number of cells");
      const int columns = width / cell_w, cells = columns * (height / cell_h);
      // The first art block creates the picture, which is why size, cell and legend must come
      // earlier. An included picture is kept and drawn over.
      if (image.pixels.empty()) {
        image = IndexedImage(width, height, palette);
        cell_drawn.assign(size_t(cells), false);
      }
      int cell = read_int(words, lines, "cell number", 0, cells - 1);
      if (cell_drawn[size_t(cell)]) lines.fail("cell " + std::to_string(cell) + " is drawn twice");
      cell_drawn[size_t(cell)] = true;
      // In a sheet 24 pixels wide with 12x16 cells there are 2 columns, so cell 3 starts at x 12,
      // y 16.
      const int x0 = cell % columns * cell_w, y0 = cell / columns * cell_h;
      // Only a truly empty line or the end of the file ends the block; a row of spaces or one
      // starting with ';' is read as art.
      for (int row = 0; !lines.done() && !lines.text[lines.next].empty(); ++row) {
        const std::string& art = lines.text[lines.next++];
        if (row >= cell_h) lines.fail("more rows than the cell is high");
        if (int(art.size()) != cell_w)
          lines.fail("row is " + std::to_string(art.size()) + " pixels wide, the cell " + std::to_string(cell_w));
        for (int x = 0; x < cell_w; ++x) {
          auto found = legend.find(art[size_t(x)]);
          if (found == legend.end()) lines.fail(std::string("'") + art[size_t(x)] + "' is not in the legend");
          image.at(x0 + x, y0 + row) = found->second;
        }
      }
    } else {
      lines.fail("unknown keyword '" + keyword + "'");
    }
  }
  if (image.pixels.empty()) {
    if (!width || palette.empty()) throw std::runtime_error(path + ": no size or no legend");
    image = IndexedImage(width, height, palette); // nothing drawn: all first colour
  }
  return sheet;
}

FontSource read_font(const std::string& path, int depth) {
  Lines lines(path);
  FontSource font;
  GlyphSet& ink = font.glyphs;
  // defined also counts inherited glyphs and serves the final check; drawn_here counts this file's
  // own and catches duplicates.
  std::vector<bool> defined(GLYPH_COUNT, false), drawn_here(GLYPH_COUNT, false);
  bool first_line = true;

  while (!lines.done()) {
    const std::string& line = lines.text[lines.next++];
    if (blank_or_comment(line)) continue;
    std::istringstream words(line);
    std::string keyword, name;
    words >> keyword;
    const bool at_start = first_line;
    first_line = false;
    if (keyword == "include") {
      if (!at_start || !(words >> name)) lines.fail("include FILE comes first, before anything else");
      if (depth >= 8) lines.fail("includes nest too deep");
      font = read_font(beside(path, name), depth + 1);
      // The included font has passed the check at the end of this function, so it has every glyph.
      // drawn_here stays false, which lets this file replace them.
      defined.assign(GLYPH_COUNT, true);
      continue;
    }
    if (keyword == "ink") {
      if (font.inks.size() == 4) lines.fail("four inks at most: the white, red, green and grey rows");
      font.inks.push_back(read_colour(words, lines));
      continue;
    }
    if (keyword != "glyphs") lines.fail("unknown keyword '" + keyword + "'");
    std::vector<int> codes;
    while (words >> name) {
      // Names are split at whitespace, so the blank needs a word of its own. Longer names become
      // -1 and, like bytes above 126, fail the range check.
      int code = name == "space" ? ' ' : name.size() == 1 ? static_cast<unsigned char>(name[0]) : -1;
      if (code < GLYPH_FIRST || code > GLYPH_LAST)
        lines.fail("'" + name + "' is not a printable character or \"space\"");
      if (drawn_here[size_t(code - GLYPH_FIRST)]) lines.fail("'" + name + "' is drawn twice");
      defined[size_t(code - GLYPH_FIRST)] = drawn_here[size_t(code - GLYPH_FIRST)] = true;
      codes.push_back(code);
    }
    if (codes.empty()) lines.fail("glyphs names at least one character");

    // Three names need 3 * 7 - 1 = 20 characters: six per glyph and a space between neighbours.
    const size_t row_chars = codes.size() * (GLYPH_WIDTH + 1) - 1;
    // Rows are taken as they come: a blank line or a comment inside the block is not skipped but
    // fails the width or character check.
    for (int row = 0; row < GLYPH_HEIGHT; ++row) {
      if (lines.done()) lines.fail("the glyphs need " + std::to_string(GLYPH_HEIGHT) + " rows");
      const std::string& full = lines.text[lines.next++];
      size_t first = full.find_first_not_of(" \t");
      std::string art = first == std::string::npos ? std::string() : full.substr(first);
      if (art.size() != row_chars)
        lines.fail("row should be " + std::to_string(row_chars) + " characters after the indent");
      for (size_t g = 0; g < codes.size(); ++g) {
        for (int x = 0; x < GLYPH_WIDTH; ++x) {
          // Column 3 of the third glyph (g = 2) is character 2 * 7 + 3 = 17 of the row.
          char c = art[g * (GLYPH_WIDTH + 1) + size_t(x)];
          if (c != '#' && c != '.') lines.fail("glyph rows hold only '#' and '.'");
          ink[size_t(codes[g] - GLYPH_FIRST)][size_t(row)][size_t(x)] = c == '#';
        }
        if (g + 1 < codes.size() && art[g * (GLYPH_WIDTH + 1) + GLYPH_WIDTH] != ' ')
          lines.fail("glyphs are separated by one space");
      }
    }
  }
  // A font without an include has to draw all 95 characters itself.
  for (int i = 0; i < GLYPH_COUNT; ++i)
    if (!defined[size_t(i)])
      throw std::runtime_error(path + ": no glyph for character code " + std::to_string(i + GLYPH_FIRST));
  if (!font.inks.empty() && font.inks.size() != 4)
    throw std::runtime_error(path + ": give all four inks (white, red, green and grey rows) or none");
  return font;
}

} // namespace

// The legend and cell sizes are dropped here; they matter only to an including sheet.
IndexedImage load_sheet(const std::string& path) { return read_sheet(path, 0).image; }

FontSource load_font(const std::string& path) { return read_font(path, 0); }
