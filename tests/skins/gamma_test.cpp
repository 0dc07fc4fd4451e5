// Brightness scaling of pictures by the gamma setting.
#include "skins/skin.h"

#include "core/settings_record.h"
#include "support/gamma_rule.h"
#include "support/pictures.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace {

// With these masks a pixel read as a Uint32 is 0xAARRGGBB on any machine, so expected values can
// be written as plain constants. The caller frees the surface.
SDL_Surface* argb_surface(int w, int h) {
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
}

// The row offset is in bytes, since pitch is, and x is added after the cast so that it counts
// whole pixels. Only for surfaces of four bytes a pixel.
Uint32* pixel32(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

struct ScaleCase {
  float gamma;
  // How many times the scaling is run on the same pixel. Each pass starts from the rounded result
  // of the one before: 200 at 0.8 gives 160, then 128.
  int passes;
  Uint8 in;
  Uint8 out;
};

// A channel is multiplied, cut down to a whole number and held within 0 to 255. At 0.8, 2 gives
// 1.6 and so 1. At 1.5, 169 gives 253.5 and so 253, while 170 reaches 255 exactly. At 2.0, 128
// gives 256 and is held at 255. A negative gamma gives 0.
const ScaleCase scale_cases[] = {
    {0.8f, 1, 0, 0},     {0.8f, 1, 1, 0},     {0.8f, 1, 2, 1},     {0.8f, 1, 3, 2},     {0.8f, 1, 5, 4},
    {0.8f, 1, 255, 204}, {0.8f, 1, 200, 160}, {0.8f, 2, 200, 128}, {1.0f, 1, 0, 0},     {1.0f, 1, 1, 1},
    {1.0f, 1, 128, 128}, {1.0f, 1, 255, 255}, {1.5f, 1, 0, 0},     {1.5f, 1, 169, 253}, {1.5f, 1, 170, 255},
    {1.5f, 1, 255, 255}, {2.0f, 1, 0, 0},     {2.0f, 1, 100, 200}, {2.0f, 1, 127, 254}, {2.0f, 1, 128, 255},
    {0.5f, 1, 255, 127}, {-1.0f, 1, 200, 0},
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
  *out << "gamma " << c.gamma << " x" << c.passes << ": " << int(c.in) << " to " << int(c.out);
}

struct Scale : ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scale, ScalesEveryChannelAndKeepsAlpha) {
  const ScaleCase& c = GetParam();
  // The settings are global and keep the value of the last test, so each test that checks a result
  // sets its own gamma before scaling.
  settings.gamma = c.gamma;
  // One pixel with the same value in all three colour channels. Its alpha, 0x5A, is neither 0 nor
  // 255, so clearing, filling or scaling it would show. At gamma 0.8, 200 turns 0x5AC8C8C8 into
  // 0x5AA0A0A0.
  SDL_Surface* image = argb_surface(1, 1);
  ASSERT_NE(image, nullptr);
  *pixel32(image, 0, 0) = 0x5A000000u | c.in << 16 | c.in << 8 | c.in;
  for (int i = 0; i < c.passes; i++) apply_gamma(image);
  EXPECT_EQ(*pixel32(image, 0, 0), 0x5A000000u | c.out << 16 | c.out << 8 | c.out);
  SDL_FreeSurface(image);
}

INSTANTIATE_TEST_SUITE_P(Gamma, Scale, ::testing::ValuesIn(scale_cases));

TEST(Gamma, PaletteImageTakesTheNearestColour) {
  settings.gamma = 0.8f;
  SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 1, 8, 0, 0, 0, 0);
  ASSERT_NE(image, nullptr);
  // A pixel here is an index, so scaling has to pick another entry. Entry 0 scaled by 0.8 is
  // exactly entry 1, and white scaled is 204 grey, entry 4. Black stays where it is.
  SDL_Color colours[5] = {{200, 100, 50, 0}, {160, 80, 40, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}, {204, 204, 204, 0}};
  SDL_SetColors(image, colours, 0, 5);
  Uint8* row = static_cast<Uint8*>(image->pixels);
  row[0] = 0;
  row[1] = 3;
  row[2] = 2;
  apply_gamma(image);
  EXPECT_EQ(row[0], 1);
  EXPECT_EQ(row[1], 4);
  EXPECT_EQ(row[2], 2);
  SDL_FreeSurface(image);
}

TEST(Gamma, ThreeBytePixelsAreWrittenLowByteFirst) {
  settings.gamma = 0.8f;
  SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  ASSERT_NE(image, nullptr);
  Uint8* row = static_cast<Uint8*>(image->pixels);
  // Red has the highest mask, so it is the last of the three bytes in memory. Writing and checking
  // single bytes tests that order without relying on SDL to map the colour.
  const Uint8 before[6] = {50, 100, 200, 0, 5, 255}; // blue, green, red of two pixels
  const Uint8 after[6] = {40, 80, 160, 0, 4, 204};
  for (int i = 0; i < 6; i++) row[i] = before[i];
  apply_gamma(image);
  for (int i = 0; i < 6; i++) EXPECT_EQ(row[i], after[i]) << "byte " << i;
  SDL_FreeSurface(image);
}

TEST(Gamma, SixteenBitPixels) {
  settings.gamma = 0.8f;
  SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
  ASSERT_NE(image, nullptr);
  // The input and the expected pixel both go through SDL_MapRGB, so each loses the low bits that a
  // 16-bit pixel cannot hold.
  Uint16* pixel = static_cast<Uint16*>(image->pixels);
  *pixel = static_cast<Uint16>(SDL_MapRGB(image->format, 200, 100, 48));
  apply_gamma(image);
  // 48 x 0.8 = 38, which the 5-bit blue channel holds as 32.
  EXPECT_EQ(*pixel, SDL_MapRGB(image->format, 160, 80, 32));
  SDL_FreeSurface(image);
}

struct AreaCase {
  int w, h;
};
void PrintTo(const AreaCase& c, std::ostream* out) { *out << c.w << "x" << c.h; }

// Smaller than the screen, exactly its size, and larger both ways. The last two are larger in one
// direction only and a single pixel in the other, so width and height must each be limited on
// their own.
const AreaCase area_cases[] = {{10, 5}, {320, 240}, {330, 250}, {1, 300}, {400, 1}};

struct Area : ::testing::TestWithParam<AreaCase> {};

TEST_P(Area, OnlyTheScreenSizedCornerChanges) {
  settings.gamma = 0.8f;
  const AreaCase& c = GetParam();
  SDL_Surface* image = argb_surface(c.w, c.h);
  ASSERT_NE(image, nullptr);
  SDL_FillRect(image, nullptr, 0xFFC8C8C8u); // grey 200
  apply_gamma(image);
  for (int y = 0; y < c.h; y++) {
    for (int x = 0; x < c.w; x++) {
      // Grey 200 (0xC8) becomes 160 (0xA0) inside the corner. The pixel at (319, 239) is the last
      // to change, and x 320 or y 240 is already outside.
      Uint32 expected = x < 320 && y < 240 ? 0xFFA0A0A0u : 0xFFC8C8C8u;
      ASSERT_EQ(*pixel32(image, x, y), expected) << x << "," << y;
    }
  }
  SDL_FreeSurface(image);
}

INSTANTIATE_TEST_SUITE_P(Gamma, Area, ::testing::ValuesIn(area_cases));

// Passes if the call returns. There is no result to look at.
TEST(Gamma, NoImageIsHarmless) { apply_gamma(nullptr); }

// Every pixel value of a 16-bit format (and many of the wider ones) against
// the rule written out pixel by pixel.
struct FormatCase {
  const char* name;
  int bits;
  // The bits each channel takes in a pixel value. An a of 0 means the format has no alpha.
  Uint32 r, g, b, a;
};
const FormatCase format_cases[] = {
    {"565", 16, 0xF800, 0x07E0, 0x001F, 0},
    {"555", 16, 0x7C00, 0x03E0, 0x001F, 0},
    {"4444", 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {"BGR565", 16, 0x001F, 0x07E0, 0xF800, 0},
    {"RGB888", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {"BGR888", 24, 0x0000FF, 0x00FF00, 0xFF0000, 0},
    {"ARGB8888", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {"XRGB8888", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
};
// Two that darken, one that changes nothing, and two that brighten enough for high values to be
// held at 255.
const float every_value_gammas[] = {0.5f, 0.8f, 1.0f, 1.37f, 2.0f};

struct EveryValue : ::testing::TestWithParam<std::tuple<FormatCase, float>> {};

TEST_P(EveryValue, MatchesTheRulePixelByPixel) {
  const FormatCase& f = std::get<0>(GetParam());
  const float gamma = std::get<1>(GetParam());
  settings.gamma = gamma;
  // Exactly the screen's size, so every pixel lies in the part that is scaled.
  SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, f.bits, f.r, f.g, f.b, f.a);
  ASSERT_NE(image, nullptr);
  // The 76800 pixels hold every 16-bit value first; wider values at random.
  std::mt19937 random(7);
  // The mask of all bits of a pixel. 32 bits are a case of their own because shifting a 32-bit
  // value by 32 is undefined; 24 bits give 0xFFFFFF.
  const Uint32 all = f.bits == 32 ? 0xFFFFFFFFu : (Uint32{1} << f.bits) - 1;
  for (int i = 0; i < 320 * 240; i++)
    set_value_at(image, i % 320, i / 320, i < 65536 ? static_cast<Uint32>(i) : static_cast<Uint32>(random()) & all);
  // Scaling overwrites the picture, so the values it started from are copied first. The format is
  // the same, so each pixel keeps its exact value.
  SDL_Surface* before = SDL_ConvertSurface(image, image->format, SDL_SWSURFACE);
  ASSERT_NE(before, nullptr);
  apply_gamma(image);
  int wrong = 0;
  // Stops after five wrong pixels, because one mistake in the scaling could otherwise print
  // thousands of lines.
  for (int i = 0; i < 320 * 240 && wrong < 5; i++) {
    Uint32 value = value_at(before, i % 320, i / 320);
    Uint32 expected = gamma_rule(value, image->format, gamma);
    Uint32 got = value_at(image, i % 320, i / 320);
    if (got != expected) {
      ADD_FAILURE() << "value 0x" << std::hex << value << " became 0x" << got << ", the rule gives 0x" << expected;
      wrong++;
    }
  }
  SDL_FreeSurface(before);
  SDL_FreeSurface(image);
}

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

// Every format with every gamma: 8 times 5, or 40 tests.
INSTANTIATE_TEST_SUITE_P(Gamma, EveryValue,
                         ::testing::Combine(::testing::ValuesIn(format_cases),
                                            ::testing::ValuesIn(every_value_gammas)));

// Pictures of one byte a pixel as their decoders make them (a palette of
// 256 colours, 8-bit grey, a BMP's palette, a palette of a few colours),
// their pixels holding every value: the panels' scaling gives the rule's
// pixel for each at every gamma, the nearest colour now looked for once a
// value instead of once a pixel.
struct BytePicture {
  const char* name;
  // A plain function pointer, which the lambdas below convert to because they capture nothing. The
  // picture is built when its test runs, not when the table is set up.
  std::string (*make)();
};
const BytePicture byte_pictures[] = {
    {"palette_png", [] { return palette_png(320, 240); }},
    {"grey_png", [] { return grey_png(320, 240); }},
    {"bmp8", [] { return bmp8_picture(320, 240); }},
    {"five_colour_png",
     [] {
       // The length is given because the colours contain zero bytes, and without it the string
       // would end at the first of them.
       const std::string palette("\xC8\x64\x32\xA0\x50\x28\0\0\0\xFF\xFF\xFF\xCC\xCC\xCC", 15);
       return png_of(330, 250, 8, 3, rows_of(330, 250, 1, [](int x, int y, int) { return unsigned(x + y) % 5; }), "",
                     palette);
     }},
};
void PrintTo(const BytePicture& c, std::ostream* out) { *out << c.name; }

struct BytePixels : ::testing::TestWithParam<std::tuple<BytePicture, float>> {};

TEST_P(BytePixels, MatchTheRulePixelByPixel) {
  const std::string bytes = std::get<0>(GetParam()).make();
  const float gamma = std::get<1>(GetParam());
  settings.gamma = gamma;
  // The source reads straight from bytes without copying, so bytes has to stay alive until the
  // picture is loaded. The 1 in the next call makes the loader close the source, even if it fails.
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  SDL_Surface* image = IMG_Load_RW(source, 1);
  ASSERT_NE(image, nullptr);
  // The test writes raw indices and reads the palette below, so a decoder that returned another
  // format has to stop it here.
  ASSERT_EQ(image->format->BytesPerPixel, 1);
  ASSERT_NE(image->format->palette, nullptr);
  // Every value a byte may hold, in the first row.
  for (int x = 0; x < 256 && x < image->w; x++) static_cast<Uint8*>(image->pixels)[x] = Uint8(x);
  // Copied after the first row is filled and before the scaling, so both pictures start from the
  // same pixels. The rule is then applied to the copy and the code under test to the original.
  SDL_Surface* expected = SDL_ConvertSurface(image, image->format, SDL_SWSURFACE);
  ASSERT_NE(expected, nullptr);
  // The nearest colour is looked for among ncolors entries. The copy has to have the same count,
  // or the two searches could choose from different colours.
  expected->format->palette->ncolors = image->format->palette->ncolors;
  gamma_rule_on(expected, gamma);
  apply_gamma(image);
  // Counts every wrong pixel but prints only the first five, so the final check still shows how
  // widespread a mistake is.
  long wrong = 0;
  for (int y = 0; y < image->h; y++)
    for (int x = 0; x < image->w; x++)
      if (value_at(image, x, y) != value_at(expected, x, y) && ++wrong <= 5)
        ADD_FAILURE() << "at " << x << "," << y << ": " << value_at(image, x, y) << ", the rule gives "
                      << value_at(expected, x, y);
  EXPECT_EQ(wrong, 0);
  SDL_FreeSurface(expected);
  SDL_FreeSurface(image);
}

// Four kinds of picture at five gammas make 20 tests.
INSTANTIATE_TEST_SUITE_P(Gamma, BytePixels,
                         ::testing::Combine(::testing::ValuesIn(byte_pictures),
                                            ::testing::ValuesIn(every_value_gammas)));

} // namespace
