// vorpex_imagegen: draws the built-in skin pictures from the sources in
// assets/images, and turns picture files into a C++ source.
//
//   vorpex_imagegen images SOURCE_DIR OUTPUT_DIR [--preview DIR]
//   vorpex_imagegen skin SOURCE_DIR OUTPUT_DIR
//   vorpex_imagegen embed HEADER SOURCE SYMBOL=FILE...
//
// "skin" draws the four pictures of an installable skin (bg.png, fonte.png,
// icones.png, outils.png) from background.txt, font.txt, icons.txt and
// tools.txt in SOURCE_DIR.
#include "background.h"
#include "embed.h"
#include "preview.h"
#include "sources.h"
#include "writers.h"

#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Rows of the font, top to bottom, and their ink; the palette is in this
// order too, the key colour first.
const Rgb FONT_PALETTE[] = {KEY_MAGENTA, {192, 192, 192}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
const int FONT_ROW_INK[] = {4, 3, 2, 1}; // white, red, green, grey

IndexedImage font_image(const FontSource& font) {
  std::vector<Rgb> palette(std::begin(FONT_PALETTE), std::end(FONT_PALETTE));
  for (size_t band = 0; band < font.inks.size() && band < 4; ++band)
    palette[size_t(FONT_ROW_INK[band])] = font.inks[band];
  const GlyphSet& glyphs = font.glyphs;
  IndexedImage image(GLYPH_COUNT * GLYPH_WIDTH, 4 * GLYPH_HEIGHT, palette);
  for (int band = 0; band < 4; ++band)
    for (int g = 0; g < GLYPH_COUNT; ++g)
      for (int y = 0; y < GLYPH_HEIGHT; ++y)
        for (int x = 0; x < GLYPH_WIDTH; ++x)
          if (glyphs[size_t(g)][size_t(y)][size_t(x)])
            image.at(g * GLYPH_WIDTH + x, band * GLYPH_HEIGHT + y) = uint8_t(FONT_ROW_INK[band]);
  return image;
}

struct SheetJob {
  const char* source;
  const char* name;
  int width, height;
  bool bmp; // a 16-colour BMP (and a palette PNG copy); otherwise a true-colour PNG
};

// The first two are the pictures a skin replaces.
constexpr size_t SKIN_SHEETS = 2;
const SheetJob SHEETS[] = {
    {"icons.txt", "icones", 12, 320, false},
    {"tools.txt", "outils", 136, 32, false},
    {"button_glyphs.txt", "button_glyphs", 80, 10, true},
    {"logo.txt", "logo", 88, 15, true},
    {"sort_arrows.txt", "sort_arrows", 14, 14, true},
    {"version_label.txt", "version_label", 19, 5, true},
};

void check_size(const std::string& path, int width, int height, int want_width, int want_height) {
  if (width != want_width || height != want_height)
    throw std::runtime_error(path + ": the picture must be " + std::to_string(want_width) + "x" +
                             std::to_string(want_height) + ", not " + std::to_string(width) + "x" +
                             std::to_string(height));
}

// Draws the pictures of the first count sheets and those of the background
// and the font.
void draw_pictures(const std::string& source_dir, const std::string& output_dir, size_t count, Artwork& art) {
  art.background = paint_background(source_dir + "/background.txt", 320, 240);
  write_png(output_dir + "/bg.png", art.background);

  const IndexedImage font = font_image(load_font(source_dir + "/font.txt"));
  write_png(output_dir + "/fonte.png", font);
  art.font = to_rgb(font);

  RgbImage* shown[] = {&art.icons, &art.tools, &art.button_glyphs, &art.logo, &art.sort_arrows, &art.version_label};
  for (size_t i = 0; i < count && i < std::size(SHEETS); ++i) {
    const SheetJob& job = SHEETS[i];
    const std::string path = source_dir + "/" + job.source;
    const IndexedImage image = load_sheet(path);
    check_size(path, image.width, image.height, job.width, job.height);
    const std::string out = output_dir + "/" + job.name;
    if (job.bmp) {
      if (image.palette.size() > 16)
        throw std::runtime_error(path + ": a 16-colour picture has at most 16 legend colours");
      write_file(out + ".bmp", encode_bmp4(image));
      write_png(out + ".png", image);
    } else {
      write_png(out + ".png", to_rgb(image));
    }
    *shown[i] = to_rgb(image);
  }
}

int make_images(const std::string& source_dir, const std::string& output_dir, const std::string& preview_dir) {
  Artwork art;
  draw_pictures(source_dir, output_dir, std::size(SHEETS), art);
  if (!preview_dir.empty()) {
    write_enlarged(preview_dir + "/bg.png", art.background, 3);
    write_enlarged(preview_dir + "/fonte.png", glyph_table(art.font, 16), 8);
    write_enlarged(preview_dir + "/icones.png", cells_in_rows(art.icons, 12, 16, 10), 8);
    write_enlarged(preview_dir + "/outils.png", art.tools, 8);
    write_enlarged(preview_dir + "/button_glyphs.png", art.button_glyphs, 16);
    write_enlarged(preview_dir + "/logo.png", art.logo, 8);
    write_enlarged(preview_dir + "/sort_arrows.png", art.sort_arrows, 16);
    write_enlarged(preview_dir + "/version_label.png", art.version_label, 16);
    write_mock_screen(preview_dir + "/screen.png", art, 3);
  }
  return 0;
}

int embed(const std::string& header, const std::string& source, const std::vector<std::string>& pairs) {
  std::vector<EmbeddedFile> files;
  for (const std::string& pair : pairs) {
    size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) throw std::runtime_error("expected SYMBOL=FILE, not " + pair);
    files.push_back({pair.substr(0, equals), pair.substr(equals + 1)});
  }
  write_embedding(header, source, files);
  return 0;
}

int usage() {
  std::cerr << "usage: vorpex_imagegen images SOURCE_DIR OUTPUT_DIR [--preview DIR]\n"
               "       vorpex_imagegen skin SOURCE_DIR OUTPUT_DIR\n"
               "       vorpex_imagegen embed HEADER SOURCE SYMBOL=FILE...\n";
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 3 && args[0] == "images") {
      std::string preview;
      if (args.size() == 5 && args[3] == "--preview") preview = args[4];
      else if (args.size() != 3) return usage();
      return make_images(args[1], args[2], preview);
    }
    if (args.size() == 3 && args[0] == "skin") {
      Artwork art;
      draw_pictures(args[1], args[2], SKIN_SHEETS, art);
      return 0;
    }
    if (args.size() >= 4 && args[0] == "embed") return embed(args[1], args[2], {args.begin() + 3, args.end()});
    return usage();
  } catch (const std::exception& e) {
    std::cerr << "vorpex_imagegen: " << e.what() << "\n";
    return 1;
  }
}
