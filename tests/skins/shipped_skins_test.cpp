// The skins shipped in skin/, as the build drew them from assets/skins/:
// complete glyph sets in one ink a row, four inks apart, and icons and
// tools drawn in every cell the screens use, each unlike every other.
#include <SDL.h>
#include <SDL_image.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A picture as 0xRRGGBB values, row by row; empty when it cannot be read.
struct Picture {
  // Both sizes stay 0 for a picture that failed to decode, so the tests' size assertions stop
  // before at(), which checks no bounds, is reached.
  int w = 0, h = 0;
  std::vector<Uint32> rgb;
  Uint32 at(int x, int y) const { return rgb[size_t(y) * size_t(w) + size_t(x)]; }
};

// Takes ownership of decoded and frees it; null gives the empty Picture.
Picture picture_of(SDL_Surface* decoded) {
  Picture p;
  if (!decoded) return p;
  // Whatever depth or palette the file has, the copy puts red, green and blue where KEY has them,
  // so pixels compare as plain numbers.
  SDL_Surface* wide = SDL_CreateRGBSurface(SDL_SWSURFACE, decoded->w, decoded->h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  SDL_BlitSurface(decoded, nullptr, wide, nullptr);
  SDL_FreeSurface(decoded);
  p.w = wide->w;
  p.h = wide->h;
  // The pitch is in bytes and may exceed the row's pixels, hence the division by 4; the mask drops
  // the unused top byte.
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++)
      p.rgb.push_back(static_cast<const Uint32*>(wide->pixels)[y * wide->pitch / 4 + x] & 0xFFFFFF);
  SDL_FreeSurface(wide);
  return p;
}

Picture shipped(const std::string& skin, const char* file) {
  return picture_of(IMG_Load((std::string(VORPEX_BINARY_DIR "/assets/images/skins/") + skin + "/" + file).c_str()));
}

// Background colour: a cell holding nothing else counts as empty.
const Uint32 KEY = 0xFF00FF;

std::vector<Uint32> cell(const Picture& p, int x0, int y0, int w, int h) {
  std::vector<Uint32> out;
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++) out.push_back(p.at(x, y));
  return out;
}

bool drawn(const std::vector<Uint32>& pixels) {
  for (Uint32 c : pixels)
    if (c != KEY) return true;
  return false;
}

// Every cell drawn, and no two alike.
void expect_distinct_cells(const std::vector<std::vector<Uint32>>& cells, const char* what) {
  // Comparing only with earlier cells tests each pair once; a single differing pixel makes two
  // cells distinct.
  for (size_t n = 0; n < cells.size(); n++) {
    EXPECT_TRUE(drawn(cells[n])) << what << " " << n << " is empty";
    for (size_t m = 0; m < n; m++) EXPECT_NE(cells[n], cells[m]) << what << " " << n << " looks like " << m;
  }
}

// Skipping names that start with a dot also drops "." and ".."; a directory that cannot be opened
// gives an empty list.
std::vector<std::string> shipped_skins() {
  std::vector<std::string> names;
  if (DIR* d = opendir(VORPEX_SOURCE_DIR "/assets/skins")) {
    while (struct dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

struct ShippedSkin : ::testing::TestWithParam<std::string> {};

TEST_P(ShippedSkin, FontHasEveryGlyphInOneInkARow) {
  const Picture font = shipped(GetParam(), "fonte.png");
  // 95 glyphs of 6 pixels make 570, and 4 rows of 9 make 36.
  ASSERT_EQ(font.w, 570);
  ASSERT_EQ(font.h, 36);
  std::set<Uint32> inks;
  for (int row = 0; row < 4; row++) {
    std::set<Uint32> in_row;
    for (int g = 0; g < 95; g++) {
      const std::vector<Uint32> glyph = cell(font, 6 * g, 9 * row, 6, 9);
      // Glyph 0 is the space, character 32, and must be blank; glyph 33 is 'A', character 65, and
      // must be drawn.
      EXPECT_EQ(drawn(glyph), g != 0) << "row " << row << ", character " << char(32 + g);
      for (Uint32 c : glyph)
        if (c != KEY) in_row.insert(c);
    }
    EXPECT_EQ(in_row.size(), 1u) << "row " << row;
    inks.insert(in_row.begin(), in_row.end());
  }
  // With one ink in each row, four in the union means no two rows share one.
  EXPECT_EQ(inks.size(), 4u) << "marked, paste-target and dimmed text look like ordinary text";
}

TEST_P(ShippedSkin, IconsAreDrawnAndUnlikeEachOther) {
  const Picture icons = shipped(GetParam(), "icones.png");
  ASSERT_EQ(icons.w, 12);
  ASSERT_EQ(icons.h, 320);
  std::vector<std::vector<Uint32>> cells;
  // Cells start 16 pixels apart but only 12 are compared, so the 4 between them are not checked.
  for (int n = 0; n <= 10; n++) cells.push_back(cell(icons, 0, 16 * n, 12, 12));
  expect_distinct_cells(cells, "icon");
}

TEST_P(ShippedSkin, ToolsAreDrawnAndUnlikeEachOther) {
  const Picture tools = shipped(GetParam(), "outils.png");
  ASSERT_EQ(tools.w, 136);
  ASSERT_EQ(tools.h, 32);
  for (int row = 0; row < 2; row++) {
    // Rebuilt for each row, so a tool is compared with its own row only, not with its counterpart
    // in the other.
    std::vector<std::vector<Uint32>> cells;
    for (int n = 0; n <= 6; n++) cells.push_back(cell(tools, 17 * n, 16 * row, 17, 16));
    expect_distinct_cells(cells, row == 0 ? "tool" : "tool waiting for its second step");
  }
}

// The skin's name becomes the test's name, which GoogleTest limits to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Skins, ShippedSkin, ::testing::ValuesIn(shipped_skins()),
                         [](const ::testing::TestParamInfo<std::string>& tested) { return tested.param; });

} // namespace
