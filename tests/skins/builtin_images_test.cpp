// The pictures built into the program decode with SDL and hold what the
// drawing code relies on: their sizes, the font's colour rows and glyphs,
// and the colours of the sort arrows and the version label.
#include "builtin_images.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Rgb {
  Uint8 r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The channels are cast to int because a stream writes a Uint8 as a character, not as a number.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// MAGENTA is the key colour: in the font, the arrows and the version label it marks the pixels
// that are not ink.
constexpr Rgb MAGENTA{255, 0, 255}, WHITE{255, 255, 255}, BLACK{0, 0, 0}, RED{255, 0, 0}, GREEN{0, 255, 0},
    GREY{192, 192, 192};

enum class Kind {
  Png,
  Bmp
};

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Neither loader closes the source (the 0 tells SDL_LoadBMP_RW not to), so it is closed here once
// for both kinds. The decoded surface has its own pixels and outlives the source. On failure the
// result is null, which callers must test.
Surface decode(const BuiltinImage& image, Kind kind) {
  SDL_RWops* source = SDL_RWFromConstMem(image.data, int(image.size));
  SDL_Surface* surface = kind == Kind::Png ? IMG_LoadPNG_RW(source) : SDL_LoadBMP_RW(source, 0);
  SDL_RWclose(source);
  return Surface(surface, SDL_FreeSurface);
}

// Every pixel of a surface as colours, row by row.
struct Pixels {
  int w = 0, h = 0;
  std::vector<Rgb> colours;

  Pixels() = default;
  explicit Pixels(SDL_Surface* s) : w(s->w), h(s->h) {
    // Some surfaces have a valid pixels pointer only while locked, so the lock has to span the
    // whole loop.
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Rows are stepped by pitch, not by w * bpp, because SDL may pad them: 19 pixels of 3
        // bytes take 57 bytes but a row of 60.
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp;
        Uint32 value = 0;
        switch (bpp) {
        case 1: value = *p; break;
        case 2: value = *reinterpret_cast<const Uint16*>(p); break;
        case 3:
          // No integer type is three bytes wide, so the value is put together by hand in the
          // machine's byte order, the order in which the format's masks expect it.
          value = SDL_BYTEORDER == SDL_LIL_ENDIAN ? p[0] | p[1] << 8 | p[2] << 16 : p[2] | p[1] << 8 | p[0] << 16;
          break;
        default: value = *reinterpret_cast<const Uint32*>(p); break;
        }
        Rgb c{};
        // Turns a palette index or a masked value into plain channels alike, so the tests compare
        // colours without caring how a picture is stored.
        SDL_GetRGB(value, s->format, &c.r, &c.g, &c.b);
        colours.push_back(c);
      }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  }
  // Colours are stored row by row: in a picture 19 wide, (3, 2) is entry 2 * 19 + 3 = 41. There is
  // no range check, so callers compare the size first.
  Rgb at(int x, int y) const { return colours[size_t(y * w + x)]; }
};

// ADD_FAILURE records the error but does not end the test, so an empty 0 by 0 picture is returned.
// The size assertions in the font and keyed picture tests then stop before a pixel is read.
Pixels pixels_of(const BuiltinImage& image, Kind kind) {
  Surface surface = decode(image, kind);
  if (!surface) {
    ADD_FAILURE() << "cannot decode: " << SDL_GetError();
    return Pixels();
  }
  return Pixels(surface.get());
}

TEST(BuiltinImages, DecodeToTheirSizesAndColourDepths) {
  struct Case {
    const char* name;
    const BuiltinImage& image;
    Kind kind;
    int w, h;
    int palette; // most colours of the palette; 0 for a true-colour picture
  };
  const Case cases[] = {
      {"bg", builtin_bg_png, Kind::Png, 320, 240, 0},
      {"fonte", builtin_fonte_png, Kind::Png, 570, 36, 5},
      {"icones", builtin_icones_png, Kind::Png, 12, 320, 0},
      {"outils", builtin_outils_png, Kind::Png, 136, 32, 0},
      {"button_glyphs", builtin_button_glyphs_bmp, Kind::Bmp, 80, 10, 16},
      {"logo", builtin_logo_bmp, Kind::Bmp, 88, 15, 16},
      {"sort_arrows", builtin_sort_arrows_bmp, Kind::Bmp, 14, 14, 16},
      {"version_label", builtin_version_label_bmp, Kind::Bmp, 19, 5, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface = decode(c.image, c.kind);
    ASSERT_TRUE(surface) << SDL_GetError();
    EXPECT_EQ(surface->w, c.w);
    EXPECT_EQ(surface->h, c.h);
    const SDL_Palette* palette = surface->format->palette;
    // A true-colour picture must have no palette and at least 24 bits a pixel. For the others the
    // figure is an upper limit, so a smaller palette passes.
    if (c.palette == 0) {
      EXPECT_EQ(palette, nullptr);
      EXPECT_GE(surface->format->BitsPerPixel, 24);
    } else {
      ASSERT_NE(palette, nullptr);
      EXPECT_LE(palette->ncolors, c.palette);
    }
  }
}

TEST(BuiltinImages, BackgroundIsOpaque) {
  const Pixels bg = pixels_of(builtin_bg_png, Kind::Png);
  // Opaque here means that no pixel has the key colour.
  for (const Rgb& c : bg.colours) ASSERT_FALSE(c == MAGENTA);
}

// One character cell. The font picture is 95 cells wide (570) and 4 cells high (36).
constexpr int GLYPH_W = 6, GLYPH_H = 9;

TEST(BuiltinFont, EachRowHasItsColourAndTheWhiteRowsInk) {
  const Pixels font = pixels_of(builtin_fonte_png, Kind::Png);
  ASSERT_EQ(font.h, 4 * GLYPH_H);
  // The order is that of the rows from top to bottom, so band 2, the green one, starts at y 18.
  const Rgb ink[] = {WHITE, RED, GREEN, GREY};
  for (int band = 0; band < 4; ++band) {
    SCOPED_TRACE(::testing::Message() << "row at y " << band * GLYPH_H);
    for (int y = 0; y < GLYPH_H; ++y)
      for (int x = 0; x < font.w; ++x) {
        const Rgb c = font.at(x, band * GLYPH_H + y);
        ASSERT_TRUE(c == ink[band] || c == MAGENTA) << c << " at " << x << ", " << band * GLYPH_H + y;
        // Compares with the same place in the top row: each colour must draw exactly the shapes of
        // the white row.
        ASSERT_EQ(c == ink[band], font.at(x, y) == WHITE) << "ink differs from the white row at " << x << ", " << y;
      }
  }
}

TEST(BuiltinFont, SpaceIsBlankAndEveryOtherCharacterHasInk) {
  const Pixels font = pixels_of(builtin_fonte_png, Kind::Png);
  ASSERT_EQ(font.w, 95 * GLYPH_W);
  // The cells follow the character codes from 32 to 126. 'A' is 65, so its cell starts at x = 6 *
  // (65 - 32) = 198.
  for (int code = 32; code <= 126; ++code) {
    int ink = 0;
    for (int y = 0; y < GLYPH_H; ++y)
      for (int x = 0; x < GLYPH_W; ++x) ink += font.at(GLYPH_W * (code - 32) + x, y) == WHITE;
    if (code == ' ') EXPECT_EQ(ink, 0);
    else EXPECT_GT(ink, 0) << "no ink for '" << char(code) << "'";
  }
}

// A region of a keyed picture that holds one ink colour and the key only.
struct InkRegion {
  const char* name;
  const BuiltinImage& image;
  int x, y, w, h;
  Rgb ink;
  int direction; // -1 a triangle pointing up, 1 pointing down, 0 no shape to check
};

TEST(BuiltinImages, KeyedPicturesHoldTheirInkAndTheKeyOnly) {
  // The arrow sheet is four 7 by 7 cells: white above black, pointing up on the left and down on
  // the right.
  const InkRegion regions[] = {
      {"white up", builtin_sort_arrows_bmp, 0, 0, 7, 7, WHITE, -1},
      {"white down", builtin_sort_arrows_bmp, 7, 0, 7, 7, WHITE, 1},
      {"black up", builtin_sort_arrows_bmp, 0, 7, 7, 7, BLACK, -1},
      {"black down", builtin_sort_arrows_bmp, 7, 7, 7, 7, BLACK, 1},
      {"version label", builtin_version_label_bmp, 0, 0, 19, 5, WHITE, 0},
  };
  for (const InkRegion& r : regions) {
    SCOPED_TRACE(r.name);
    const Pixels image = pixels_of(r.image, Kind::Bmp);
    // Keeps at() inside the picture. A picture that failed to decode has width 0 and stops here as
    // well.
    ASSERT_TRUE(image.w >= r.x + r.w && image.h >= r.y + r.h);
    std::vector<int> ink_per_row;
    for (int y = r.y; y < r.y + r.h; ++y) {
      int ink = 0;
      for (int x = r.x; x < r.x + r.w; ++x) {
        const Rgb c = image.at(x, y);
        ASSERT_TRUE(c == r.ink || c == MAGENTA) << c << " at " << x << ", " << y;
        ink += c == r.ink;
      }
      // Rows without ink are left out, so an empty margin above or below a shape does not count as
      // a change of width.
      if (ink) ink_per_row.push_back(ink);
    }
    ASSERT_GE(ink_per_row.size(), 2u);
    // Rows run from top to bottom. Widths such as 1, 3, 5 suit an arrow pointing up, where each
    // row must be wider than the one before. For one pointing down, no row may be wider than the
    // one above it.
    if (r.direction != 0) {
      // A triangle widens towards its base: away from where it points.
      for (size_t i = 1; i < ink_per_row.size(); ++i)
        EXPECT_EQ(r.direction<0, ink_per_row[i]> ink_per_row[i - 1]) << "row " << i;
    }
  }
}

} // namespace
