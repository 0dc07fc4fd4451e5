// Loading a skin: the chosen skin's pictures, the built-in fallbacks, the
// screen-format surfaces and the composed browser backdrop.
#include "skins/skin.h"

#include "app/browser.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "core/pixels.h"
#include "core/settings_record.h"
#include "platform/script.h"
#include "shared/screen.h"
#include "support/fixture.h"
#include "support/gamma_rule.h"
#include "support/memory_limit.h"
#include "support/pictures.h"

#include "builtin_images.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <random>

namespace {

struct SkinLoad : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    ASSERT_TRUE(open_screen());
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    start_dir = dir.path.substr(0, dir.path.size() - 1);
    settings.gamma = 0.8f;
    settings.skin = 0;
    settings.button_navigate = BUTTON_A;
    settings.button_use_tool = BUTTON_B;
    make_dir(dir.path + "skin");
  }
  void TearDown() override {
    (void)chdir("/");
    SDL_Quit();
  }
  // A skin folder holding the given pictures, chosen in the settings.
  std::string use_skin(const std::string& name) {
    make_dir(dir.path + "skin/" + name);
    discover_skins();
    for (int i = 0; i < skin_count; i++)
      if (skin_list[i] == name) settings.skin = static_cast<uint8_t>(i);
    return dir.path + "skin/" + name + "/";
  }
};

// Gives the value a pixel has in the screen's format, so it needs the screen of SetUp and compares
// only with surfaces converted to that format.
Uint32 map(Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(screen->format, r, g, b); }
// The colour key of the keyed surfaces: pixels of this value are skipped when such a surface is
// drawn.
Uint32 magenta() { return map(255, 0, 255); }

// Returns the stored value, not a colour, so values from two surfaces compare only when both have
// the same format.
Uint32 pixel(SDL_Surface* s, int x, int y) {
  const Uint8* at = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  // A pixel of three bytes would give just its first byte; surfaces are converted to the 16-bit
  // screen format before they are read here.
  switch (s->format->BytesPerPixel) {
  case 2: return *reinterpret_cast<const Uint16*>(at);
  case 4: return *reinterpret_cast<const Uint32*>(at);
  default: return at[0];
  }
}

// A built-in picture as load_skin converts it.
SDL_Surface* builtin(const BuiltinImage& image, bool png) {
  SDL_RWops* source = SDL_RWFromConstMem(image.data, static_cast<int>(image.size));
  // Neither call closes the source (the 0 asks SDL_LoadBMP_RW not to), so it is closed once, just
  // below.
  SDL_Surface* decoded = png ? IMG_LoadPNG_RW(source) : SDL_LoadBMP_RW(source, 0);
  SDL_RWclose(source);
  if (!decoded) return nullptr;
  // The conversion makes a new surface, which the caller frees; the decoded one is no longer
  // needed. A picture that does not decode gives null instead.
  SDL_Surface* converted = SDL_DisplayFormat(decoded);
  SDL_FreeSurface(decoded);
  return converted;
}

bool same_pixels(SDL_Surface* a, SDL_Surface* b) {
  // A missing surface or another size counts as different, so a test fails on it instead of
  // reading through null.
  if (!a || !b || a->w != b->w || a->h != b->h) return false;
  for (int y = 0; y < a->h; y++)
    for (int x = 0; x < a->w; x++)
      if (pixel(a, x, y) != pixel(b, x, y)) return false;
  return true;
}

// A 24-bit picture of one colour saved as BMP under any name: pictures are
// recognised by their content, not by the name's ending.
void save_picture(const std::string& path, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
}

std::string builtin_bytes(const BuiltinImage& image) {
  // The size is passed because picture data can hold zero bytes, at which a plain C string would
  // end.
  return std::string(reinterpret_cast<const char*>(image.data), image.size);
}

struct SurfaceSize {
  const char* label;
  // A pointer to member, because the surfaces exist only once load_skin has run; tests read it as
  // skin.*surface at that point.
  SDL_Surface* Skin::*surface;
  int w, h;
  // Whether the surface must carry magenta as its colour key; the full-screen ones must not.
  bool keyed;
};

const SurfaceSize surface_sizes[] = {
    {"background", &Skin::background, 320, 240, false},
    {"backdrop", &Skin::backdrop, 320, 240, false},
    {"canvas", &Skin::canvas, 320, 240, false},
    {"panel_tile", &Skin::panel_tile, 320, 240, false},
    {"header_tile", &Skin::header_tile, 320, 240, false},
    {"font", &Skin::font, 570, 36, true},
    {"icons", &Skin::icons, 12, 320, true},
    {"tools", &Skin::tools, 136, 32, true},
    {"button_glyphs", &Skin::button_glyphs, 80, 10, true},
    {"logo", &Skin::logo, 88, 15, true},
    {"sort_arrows", &Skin::sort_arrows, 14, 14, true},
    {"version_label", &Skin::version_label, 19, 5, true},
};

TEST_F(SkinLoad, DefaultSkinHasEverySurfaceInTheScreenFormat) {
  discover_skins();
  load_skin();
  for (const SurfaceSize& c : surface_sizes) {
    SCOPED_TRACE(c.label);
    SDL_Surface* s = skin.*c.surface;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, c.w);
    EXPECT_EQ(s->h, c.h);
    EXPECT_EQ(s->format->BitsPerPixel, 16);
    EXPECT_EQ((s->flags & SDL_SRCCOLORKEY) != 0, c.keyed);
    if (c.keyed) {
      EXPECT_EQ(s->format->colorkey, magenta());
    }
  }
  // The backdrop and the canvas hold the picture as it is. The two tiles are darkened by the gamma
  // of 0.8, so they are not compared with it here.
  SDL_Surface* bg = builtin(builtin_bg_png, true);
  EXPECT_TRUE(same_pixels(skin.backdrop, bg));
  EXPECT_TRUE(same_pixels(skin.canvas, bg));
  SDL_FreeSurface(bg);
}

struct Role {
  const char* file;
  SDL_Surface* Skin::*surface;
  const BuiltinImage* image;
};
// Tests pick roles by position: 0 is the background and 1 the font. A change of order would change
// what they check.
const Role roles[] = {{"bg.png", &Skin::backdrop, &builtin_bg_png},
                      {"fonte.png", &Skin::font, &builtin_fonte_png},
                      {"icones.png", &Skin::icons, &builtin_icones_png},
                      {"outils.png", &Skin::tools, &builtin_outils_png}};

// Finds the role's place in skin_pictures by its file name, so the order of roles need not match
// that table. Without a match it returns SKIN_PICTURE_COUNT, which is not a valid index.
int role_index(const Role& role) {
  int k = 0;
  while (k < SKIN_PICTURE_COUNT && strcmp(skin_pictures[k].file, role.file) != 0) k++;
  return k;
}

enum class Broken {
  missing,
  empty,
  garbage,
  truncated,
  folder,
  pipe
};
const Broken broken_kinds[] = {Broken::missing,   Broken::empty,  Broken::garbage,
                               Broken::truncated, Broken::folder, Broken::pipe};

void PrintTo(const Role& role, std::ostream* out) { *out << role.file; }
void PrintTo(Broken kind, std::ostream* out) {
  // In the order of the enum, whose value is the index here; a new kind needs a name at the same
  // place.
  const char* names[] = {"missing", "empty", "garbage", "truncated", "folder", "pipe"};
  *out << names[static_cast<int>(kind)];
}

struct Fallback : SkinLoad, ::testing::WithParamInterface<std::tuple<Role, Broken>> {};

TEST_P(Fallback, UnusableFileGivesTheBuiltinPicture) {
  const Role& role = std::get<0>(GetParam());
  // use_skin makes the folder empty, so the missing case needs nothing more.
  std::string path = use_skin("broken") + role.file;
  switch (std::get<1>(GetParam())) {
  case Broken::missing: break;
  case Broken::empty: write_file(path, ""); break;
  // The eight bytes are the true PNG signature, so a loader that recognises the form and looks no
  // further would take this for a picture.
  case Broken::garbage: write_file(path, std::string("\x89PNG\r\n\x1a\n", 8) + "no chunks here, only words"); break;
  case Broken::truncated: {
    std::string whole = builtin_bytes(*role.image);
    // The first half keeps the header whole, so the declared size is fine and the fault shows only
    // while the pixels are decoded.
    write_file(path, whole.substr(0, whole.size() / 2));
    break;
  }
  case Broken::folder: make_dir(path); break;
  // Nothing ever writes to this pipe. A plain blocking open for reading would wait for a writer,
  // and the test would hang instead of failing.
  case Broken::pipe: ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); break;
  }
  load_skin();
  SDL_Surface* expected = builtin(*role.image, true);
  EXPECT_TRUE(same_pixels(skin.*role.surface, expected));
  SDL_FreeSurface(expected);
}

INSTANTIATE_TEST_SUITE_P(Skins, Fallback,
                         ::testing::Combine(::testing::ValuesIn(roles), ::testing::ValuesIn(broken_kinds)));

TEST_F(SkinLoad, SkinIndexBeyondTheListGivesTheBuiltinPictures) {
  discover_skins();
  // The skin folder is empty, so the list holds only "default" and 200 lies far past its end.
  settings.skin = 200;
  load_skin();
  SDL_Surface* font = builtin(builtin_fonte_png, true);
  EXPECT_TRUE(same_pixels(skin.font, font));
  SDL_FreeSurface(font);
}

TEST_F(SkinLoad, OnlyAFontReplacesOnlyTheFont) {
  // Any bytes the settings file can hold as a word, at the full length of
  // its line ("skin: " and the line's end), make a skin name.
  std::string name = std::string("\xfe") + std::string(247, 'k');
  std::string folder = use_skin(name);
  ASSERT_EQ(skin_list[settings.skin], name);
  SDL_Surface* font = SDL_CreateRGBSurface(SDL_SWSURFACE, 12, 9, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  SDL_Rect left = {0, 0, 6, 9};
  SDL_Rect right = {6, 0, 6, 9};
  SDL_FillRect(font, &left, SDL_MapRGB(font->format, 255, 0, 255));
  SDL_FillRect(font, &right, SDL_MapRGB(font->format, 0, 0, 255));
  SDL_SaveBMP(font, (folder + "fonte.png").c_str());
  SDL_FreeSurface(font);

  load_skin();
  ASSERT_NE(skin.font, nullptr);
  EXPECT_EQ(skin.font->w, 12);
  EXPECT_EQ(skin.font->h, 9);
  EXPECT_EQ(pixel(skin.font, 8, 4), map(0, 0, 255));

  // Magenta is not drawn: the target keeps its own colour there.
  fill_rect(screen, 0, 0, 320, 240, map(0, 255, 0));
  blit_rect(skin.font, screen, 0, 0, 0, 0, 12, 9);
  EXPECT_EQ(pixel(screen, 2, 4), map(0, 255, 0));
  EXPECT_EQ(pixel(screen, 8, 4), map(0, 0, 255));

  const Role others[] = {roles[0], roles[2], roles[3]};
  for (const Role& role : others) {
    SDL_Surface* expected = builtin(*role.image, true);
    EXPECT_TRUE(same_pixels(skin.*role.surface, expected)) << role.file;
    SDL_FreeSurface(expected);
  }
}

struct BackgroundSize {
  int w, h;
};
void PrintTo(const BackgroundSize& c, std::ostream* out) { *out << c.w << "x" << c.h; }

// Smaller than the screen, equal to it, larger, full width but low, and full height but one column
// wide. Of 400x300 only the top left 320x240 is kept.
const BackgroundSize background_sizes[] = {{100, 50}, {320, 240}, {400, 300}, {320, 10}, {1, 240}};

struct OtherSize : SkinLoad, ::testing::WithParamInterface<BackgroundSize> {};

TEST_P(OtherSize, BackgroundIsScreenSizedWithBlackBeyondThePicture) {
  const BackgroundSize& c = GetParam();
  save_picture(use_skin("sized") + "bg.png", c.w, c.h, 200, 100, 50);
  load_skin();
  struct Expect {
    SDL_Surface* surface;
    Uint32 picture;
  };
  // At the fixture's gamma of 0.8 the red goes from 200 to 160 after one pass and to 128 after
  // two. Black stays black, so the border is the same on all four surfaces.
  const Expect checks[] = {{skin.backdrop, map(200, 100, 50)},
                           {skin.canvas, map(200, 100, 50)},
                           {skin.panel_tile, map(160, 80, 40)},
                           {skin.header_tile, map(128, 64, 32)}};
  for (const Expect& e : checks) {
    ASSERT_NE(e.surface, nullptr);
    ASSERT_EQ(e.surface->w, 320);
    ASSERT_EQ(e.surface->h, 240);
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++)
        ASSERT_EQ(pixel(e.surface, x, y), x < c.w && y < c.h ? e.picture : map(0, 0, 0)) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, OtherSize, ::testing::ValuesIn(background_sizes));

// The four plain background surfaces against the rules written out: the
// picture as decoded, converted as it is (backdrop, canvas), after one pass
// of the brightness rule (panel_tile) and after two (header_tile), for
// pictures of every colour form the loader may get, of random colours.
enum class PictureForm {
  builtin,
  true_colour,
  palette
};
void PrintTo(PictureForm form, std::ostream* out) {
  // In the order of the enum, as its value is the index.
  const char* names[] = {"builtin", "true_colour", "palette"};
  *out << names[static_cast<int>(form)];
}

struct BackgroundRule : SkinLoad, ::testing::WithParamInterface<std::tuple<PictureForm, float>> {};

TEST_P(BackgroundRule, PlainAndScaledSurfacesFollowTheRule) {
  const PictureForm form = std::get<0>(GetParam());
  settings.gamma = std::get<1>(GetParam());
  SDL_Surface* decoded = nullptr;
  if (form == PictureForm::builtin) {
    discover_skins();
    SDL_RWops* source = SDL_RWFromConstMem(builtin_bg_png.data, static_cast<int>(builtin_bg_png.size));
    decoded = IMG_LoadPNG_RW(source);
    SDL_RWclose(source);
  } else {
    std::mt19937 random(11);
    SDL_Surface* picture = form == PictureForm::palette
                               ? SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 8, 0, 0, 0, 0)
                               : SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    ASSERT_NE(picture, nullptr);
    if (form == PictureForm::palette) {
      SDL_Color colours[256];
      for (SDL_Color& c : colours)
        c = {static_cast<Uint8>(random()), static_cast<Uint8>(random()), static_cast<Uint8>(random()), 0};
      SDL_SetColors(picture, colours, 0, 256);
    }
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++) set_value_at(picture, x, y, static_cast<Uint32>(random()) & 0xFFFFFF);
    const std::string path = use_skin("random") + "bg.png";
    SDL_SaveBMP(picture, path.c_str());
    SDL_FreeSurface(picture);
    decoded = IMG_Load(path.c_str());
  }
  ASSERT_NE(decoded, nullptr);
  load_skin();
  struct Expect {
    const char* name;
    SDL_Surface* surface;
    int passes;
  };
  const Expect checks[] = {{"backdrop", skin.backdrop, 0},
                           {"canvas", skin.canvas, 0},
                           {"panel_tile", skin.panel_tile, 1},
                           {"header_tile", skin.header_tile, 2}};
  int passes = 0;
  for (const Expect& e : checks) {
    for (; passes < e.passes; passes++) gamma_rule_on(decoded, settings.gamma);
    SDL_Surface* expected = SDL_DisplayFormat(decoded);
    EXPECT_TRUE(same_pixels(e.surface, expected)) << e.name;
    SDL_FreeSurface(expected);
  }
  SDL_FreeSurface(decoded);
}

// Three forms times three gammas give nine tests.
INSTANTIATE_TEST_SUITE_P(Skins, BackgroundRule,
                         ::testing::Combine(::testing::Values(PictureForm::builtin, PictureForm::true_colour,
                                                              PictureForm::palette),
                                            ::testing::Values(0.5f, 0.8f, 2.0f)));

// The composed backdrop over a plain picture: P the picture, B a panel body
// (one gamma pass), H a header (two passes), K a black outline.
struct Spot {
  int x, y;
  char colour;
};
const Spot spots[] = {
    // the list
    {100, 100, 'B'},
    {100, 24, 'H'},
    {100, 35, 'H'},
    {100, 36, 'B'},
    {100, 215, 'B'},
    {2, 100, 'K'},
    {257, 100, 'K'},
    {100, 23, 'K'},
    {100, 216, 'K'},
    {2, 23, 'P'},
    {257, 23, 'P'},
    {2, 216, 'P'},
    {257, 216, 'P'},
    // the second column
    {300, 30, 'H'},
    {300, 200, 'B'},
    {313, 100, 'K'},
    {314, 100, 'P'},
    {313, 23, 'P'},
    {313, 216, 'P'},
    // the vertical scroll bar
    {316, 100, 'B'},
    {317, 100, 'B'},
    {315, 100, 'K'},
    {318, 100, 'K'},
    {319, 100, 'P'},
    {316, 23, 'K'},
    {316, 216, 'K'},
    {318, 23, 'P'},
    {318, 216, 'P'},
    // the horizontal scroll bar
    {100, 220, 'B'},
    {100, 221, 'B'},
    {100, 219, 'K'},
    {100, 222, 'K'},
    {2, 220, 'K'},
    {313, 221, 'K'},
    {313, 219, 'P'},
    {2, 219, 'P'},
    {2, 222, 'P'},
    {313, 222, 'P'},
    // the status line
    {100, 230, 'B'},
    {3, 236, 'B'},
    {100, 225, 'K'},
    {100, 237, 'K'},
    {2, 230, 'K'},
    {317, 230, 'K'},
    {2, 225, 'P'},
    {317, 225, 'P'},
    {2, 237, 'P'},
    {317, 237, 'P'},
    {100, 223, 'P'},
    {100, 239, 'P'},
    // behind the logo
    {3, 3, 'B'},
    {94, 19, 'B'},
    {2, 10, 'K'},
    {95, 10, 'K'},
    {50, 2, 'K'},
    {50, 20, 'K'},
    {2, 2, 'P'},
    {95, 2, 'P'},
    {2, 20, 'P'},
    {95, 20, 'P'},
    {96, 10, 'P'},
    {0, 0, 'P'},
    // the tools
    {99, 3, 'B'},
    {98, 10, 'K'},
    {233, 3, 'K'},
    {150, 2, 'K'},
    {150, 20, 'K'},
    {98, 2, 'P'},
    {233, 2, 'P'},
    {98, 20, 'P'},
    // the two small panels at the top right
    {300, 5, 'B'},
    {300, 1, 'K'},
    {300, 11, 'K'},
    {237, 5, 'K'},
    {318, 5, 'K'},
    {237, 1, 'P'},
    {318, 1, 'P'},
    {318, 11, 'P'},
    {319, 5, 'P'},
    {300, 15, 'B'},
    {300, 21, 'K'},
    {257, 15, 'K'},
    {313, 15, 'K'},
    {313, 21, 'P'},
    {257, 21, 'P'},
};

// Puts a composed background over a plain picture in front of each test, with separately decoded
// copies of the pictures drawn on it to compare with.
struct Composed : SkinLoad {
  // Null until SetUp gets to them: GoogleTest calls TearDown even after SetUp failed, and
  // SDL_FreeSurface accepts null.
  SDL_Surface* logo = nullptr;
  SDL_Surface* glyphs = nullptr;
  SDL_Surface* tools = nullptr;
  SDL_Surface* label = nullptr;
  void SetUp() override {
    SkinLoad::SetUp();
    save_picture(use_skin("plain") + "bg.png", 320, 240, 200, 100, 50);
    // Differs from the buttons the base fixture sets, and the two differ from each other, so a
    // fixed or swapped glyph shows. Both are set before the background is composed, as their
    // glyphs are drawn into it.
    settings.button_navigate = BUTTON_B;
    settings.button_use_tool = BUTTON_Y;
    load_skin();
    // Follows load_skin, which supplies the surfaces it draws from.
    compose_browser_background();
    ASSERT_NE(skin.background, nullptr);
    // The flag tells the decoder the form: the tools are a PNG, the other three are BMPs.
    logo = builtin(builtin_logo_bmp, false);
    glyphs = builtin(builtin_button_glyphs_bmp, false);
    tools = builtin(builtin_outils_png, true);
    label = builtin(builtin_version_label_bmp, false);
    ASSERT_TRUE(logo && glyphs && tools && label);
  }
  void TearDown() override {
    // These go before the base TearDown shuts SDL down.
    for (SDL_Surface* s : {logo, glyphs, tools, label}) SDL_FreeSurface(s);
    SkinLoad::TearDown();
  }
  // Compares a placed picture with the backdrop: its own pixels where it is
  // not magenta, the panel colour under it elsewhere (0: not checked).
  void expect_drawn(SDL_Surface* source, int sx, int sy, int w, int h, int dx, int dy, Uint32 under) {
    int drawn = 0;
    int clear = 0;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        Uint32 own = pixel(source, sx + x, sy + y);
        Uint32 shown = pixel(skin.background, dx + x, dy + y);
        // Both surfaces are in the screen's format, so raw values compare directly and magenta
        // means that nothing was drawn there.
        if (own != magenta()) {
          drawn++;
          ASSERT_EQ(shown, own) << "at " << dx + x << "," << dy + y;
        } else if (under) {
          clear++;
          ASSERT_EQ(shown, under) << "at " << dx + x << "," << dy + y;
        }
      }
    }
    // An area of pure magenta would pass the loop without comparing one drawn pixel, so at least
    // one is required; likewise for clear pixels when their colour is checked.
    EXPECT_GT(drawn, 0);
    // Black is 0 on this screen, so 0 can mean "not checked" only because the colours passed in
    // are never black.
    if (under) {
      EXPECT_GT(clear, 0);
    }
  }
};

TEST_F(Composed, PanelsSitWhereTheLayoutPutsThem) {
  for (const Spot& s : spots) {
    Uint32 expected = s.colour == 'P'   ? map(200, 100, 50)
                      : s.colour == 'B' ? map(160, 80, 40)
                      : s.colour == 'H' ? map(128, 64, 32)
                                        : map(0, 0, 0);
    EXPECT_EQ(pixel(skin.background, s.x, s.y), expected) << s.x << "," << s.y << " " << s.colour;
  }
}

TEST_F(Composed, PicturesSitWhereTheLayoutPutsThem) {
  Uint32 body = map(160, 80, 40);
  Uint32 header = map(128, 64, 32);
  {
    SCOPED_TRACE("logo");
    expect_drawn(logo, 0, 0, 88, 15, 5, 4, body);
  }
  {
    SCOPED_TRACE("navigate button");
    // The strip is 80 pixels wide and button_glyph_x gives the column where this button's glyph
    // starts. Rows 25 to 34 lie within the list's header, hence the header colour behind it.
    expect_drawn(glyphs, button_glyph_x(BUTTON_B), 0, 10, 10, 4, 25, header);
  }
  {
    SCOPED_TRACE("use-tool button");
    // This one sits in the tools panel, so the body colour shows through.
    expect_drawn(glyphs, button_glyph_x(BUTTON_Y), 0, 10, 10, 101, 6, body);
  }
  {
    // Right of x 232 the tools run past their panel and under later panels.
    SCOPED_TRACE("tools");
    // 114 + 119 = 233, so the last column compared is 232, just short of the outline at 233. Only
    // the upper 16 of the picture's 32 rows are compared.
    expect_drawn(tools, 0, 0, 119, 16, 114, 4, body);
  }
  {
    SCOPED_TRACE("version label");
    // With 0 for the colour underneath, only the label's own pixels are compared.
    expect_drawn(label, 0, 0, 19, 5, 236, 15, 0);
  }
}

} // namespace

namespace {

// ---- pictures that declare more than any role needs ----

std::string be16(unsigned v) { return {char(v >> 8), char(v & 0xFF)}; }
// Highest byte first, as PNG stores numbers: 13 becomes 00 00 00 0D. The masks keep the low 32
// bits where unsigned long is wider.
std::string be32(unsigned long v) { return be16(unsigned(v >> 16 & 0xFFFF)) + be16(unsigned(v & 0xFFFF)); }
std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
// Lowest byte first, as BMP stores numbers: 54 becomes 36 00 00 00. A negative height cast to
// unsigned keeps its two's complement bits, so -240 is stored as 10 FF FF FF.
std::string le32(unsigned long v) { return le16(unsigned(v & 0xFFFF)) + le16(unsigned(v >> 16 & 0xFFFF)); }

// Headers as the forms lay them out, followed by noise where the pixels
// would be.
std::string png_header(unsigned long w, unsigned long h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x02\0\0\0", 5)) +
         std::string(600, '\x5a');
}
std::string bmp_header(unsigned header_size, long w, long h) {
  std::string out = "BM" + le32(0) + le32(0) + le32(54) + le32(header_size);
  if (header_size == 12) out += le16(unsigned(w)) + le16(unsigned(h)) + le16(1) + le16(24);
  else
    out += le32(static_cast<unsigned long>(w)) + le32(static_cast<unsigned long>(h)) + le16(1) + le16(24) +
           std::string(24, '\0');
  return out + std::string(600, '\x5a');
}
// SOI, an APP0 segment, fill bytes, the frame header (SOF0 or SOF2), then
// the header of a scan; stray bytes before the frame header when asked
// (the decoder skips them).
std::string jpeg_header(unsigned w, unsigned h, char sof = '\xC0', bool stray = false) {
  return std::string("\xFF\xD8\xFF\xE0", 4) + be16(16) + "JFIF" + std::string(10, '\0') +
         (stray ? std::string("\x12\x34\xFF\x00", 4) : std::string()) + std::string("\xFF\xFF\xFF", 3) + sof +
         be16(17) + "\x08" + be16(h) + be16(w) + std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10) +
         std::string("\xFF\xDA", 2) + be16(12) + std::string("\x03\x01\0\x02\x11\x03\x11\0\x3f\0", 10) +
         std::string(600, '\x5a');
}

struct DeclaredSize {
  const char* name;
  std::string bytes;
  // False when no size can be read from the bytes; w and h are then not compared.
  bool known;
  long w, h;
};

const DeclaredSize declared_sizes[] = {
    {"png", png_header(16000, 30000), true, 16000, 30000},
    {"png beyond 2^31", png_header(0xFFFFFFFFUL, 1), true, 0x7FFFFFFFL, 1},
    {"png whose first chunk is no header", std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IDAT" + be32(1) + be32(1),
     false, 0, 0},
    {"png cut in its header", png_header(10, 10).substr(0, 20), false, 0, 0},
    {"bmp", bmp_header(40, 2600, 2600), true, 2600, 2600},
    {"bmp stored top row first", bmp_header(40, 320, -240), true, 320, 240},
    {"bmp of the lowest height", bmp_header(40, 1, -2147483647L - 1), true, 1, 0x7FFFFFFFL},
    {"bmp with the oldest header", bmp_header(12, 3000, 20), true, 3000, 20},
    {"bmp cut in its header", bmp_header(40, 5, 5).substr(0, 24), false, 0, 0},
    {"jpeg", jpeg_header(16000, 30000), true, 16000, 30000},
    {"progressive jpeg", jpeg_header(2049, 7, '\xC2'), true, 2049, 7},
    {"jpeg with stray bytes before its frame header", jpeg_header(640, 480, '\xC0', true), true, 640, 480},
    {"jpeg whose scan comes before a frame header",
     std::string("\xFF\xD8\xFF\xDA", 4) + be16(2) + jpeg_header(9000, 9000), false, 0, 0},
    {"jpeg cut in its frame header", jpeg_header(100, 100).substr(0, 30), false, 0, 0},
    {"jpeg with a segment length past the end", std::string("\xFF\xD8\xFF\xE1\xFF\xFF", 6), false, 0, 0},
    {"no picture", "GIF89a" + std::string(40, '\0'), false, 0, 0},
};

TEST(PictureHeader, DeclaredSizeIsReadFromTheBytes) {
  for (const DeclaredSize& c : declared_sizes) {
    // No case expects -1, so a call that reports a size without storing it is caught.
    long w = -1, h = -1;
    const bool known =
        picture_declared_size(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), &w, &h);
    EXPECT_EQ(known, c.known) << c.name;
    // When the two disagree the failure is already reported above, and the sizes would add
    // nothing.
    if (known && c.known) {
      EXPECT_EQ(w, c.w) << c.name;
      EXPECT_EQ(h, c.h) << c.name;
    }
  }
}

struct TooLarge {
  const char* name;
  std::string bytes;
  PictureFate fate;
};

// Over 2048 a side, or over four times the pixels the screens use of the
// role, the picture never reaches the decoder.
const TooLarge too_large[] = {
    {"a 629-byte jpeg of 16000x30000", jpeg_header(16000, 30000).substr(0, 629), PICTURE_TOO_LARGE},
    {"a png of 2049x1", png_header(2049, 1), PICTURE_TOO_LARGE},
    {"a png of 1x2049", png_header(1, 2049), PICTURE_TOO_LARGE},
    {"a png of 2048x2048", png_header(2048, 2048), PICTURE_TOO_LARGE},
    {"a bmp of 2600x2600", bmp_header(40, 2600, 2600), PICTURE_TOO_LARGE},
    {"a bmp of 2600 rows stored top first", bmp_header(40, 10, -2600), PICTURE_TOO_LARGE},
    {"a jpeg of 2049x2048", jpeg_header(2049, 2048, '\xC2'), PICTURE_TOO_LARGE},
    {"a jpeg whose size cannot be read", std::string("\xFF\xD8\xFF\xD9", 4) + std::string(600, '\x5a'),
     PICTURE_UNDECODABLE},
};

TEST_F(SkinLoad, PictureDeclaringTooMuchIsRefusedAndTheBuiltinOneShown) {
  const std::string folder = use_skin("large");
  for (const TooLarge& c : too_large) {
    for (const Role& role : roles) {
      SCOPED_TRACE(std::string(c.name) + " as " + role.file);
      write_file(folder + role.file, c.bytes);
      PictureFate fate = PICTURE_READ;
      SDL_Surface* decoded = decode_skin_picture((folder + role.file).c_str(), &fate);
      EXPECT_EQ(decoded, nullptr);
      EXPECT_EQ(fate, c.fate);
      SDL_FreeSurface(decoded);
      load_skin();
      SDL_Surface* expected = builtin(*role.image, true);
      EXPECT_TRUE(same_pixels(skin.*role.surface, expected));
      SDL_FreeSurface(expected);
      unlink((folder + role.file).c_str());
    }
  }
}

// A picture larger than the screens use is taken, whatever its role, as
// long as it is no more than 2048 pixels a side and its decoded pixels
// (4 bytes each for PNG and BMP, 3 for JPEG, and a progressive JPEG's
// coefficients, 2 bytes for each of its samples) fit with its file in the
// memory a picture may take.
struct Allowed {
  const char* name;
  std::string (*make)();
  PictureFate fate;
};

std::string bmp_of(int w, int h) {
  std::string raw(size_t((3 * w + 3) / 4 * 4) * size_t(h), '\x30');
  return "BM" + le32(54 + raw.size()) + le32(0) + le32(54) + le32(40) + le32(static_cast<unsigned long>(w)) +
         le32(static_cast<unsigned long>(h)) + le16(1) + le16(24) + std::string(24, '\0') + raw;
}

// A JPEG of smooth bands of colour, as a photo's, at the quality 90 an
// editor saves.
JpegRecipe smooth(int w, int h) {
  JpegRecipe recipe = {w, h};
  recipe.noise = false;
  return recipe;
}

JpegRecipe progressive(int w, int h, int chroma_sampling) {
  JpegRecipe recipe = smooth(w, h);
  recipe.chroma_sampling = chroma_sampling;
  recipe.progressive = true;
  return recipe;
}

const Allowed allowed[] = {
    {"a 1024x768 png", [] { return plain_png(1024, 768, 10, 20, 30); }, PICTURE_READ},
    {"a 1024x1024 png", [] { return plain_png(1024, 1024, 10, 20, 30); }, PICTURE_READ},
    {"a 1024x1536 png", [] { return plain_png(1024, 1536, 10, 20, 30); }, PICTURE_TOO_LARGE},
    {"a 2048x2048 png", [] { return plain_png(2048, 2048, 10, 20, 30); }, PICTURE_TOO_LARGE},
    {"a 2048x8 png", [] { return plain_png(2048, 8, 10, 20, 30); }, PICTURE_READ},
    {"a 2049x8 png", [] { return plain_png(2049, 8, 10, 20, 30); }, PICTURE_TOO_LARGE},
    {"a 1024x768 bmp", [] { return bmp_of(1024, 768); }, PICTURE_READ},
    {"a 1024x1024 bmp", [] { return bmp_of(1024, 1024); }, PICTURE_TOO_LARGE},
    {"a 1024x768 jpeg", [] { return encoded_jpeg(smooth(1024, 768)); }, PICTURE_READ},
    {"a 1024x768 progressive jpeg", [] { return encoded_jpeg(progressive(1024, 768, 2)); }, PICTURE_READ},
    {"a 1024x768 progressive jpeg of full colour resolution", [] { return encoded_jpeg(progressive(1024, 768, 1)); },
     PICTURE_TOO_LARGE},
};

TEST_F(SkinLoad, APictureMayTakeWhatItsMemoryAllowsWhateverItsRole) {
  const std::string folder = use_skin("sized");
  for (const Allowed& c : allowed) {
    const std::string bytes = c.make();
    for (const Role& role : roles) {
      SCOPED_TRACE(std::string(c.name) + " as " + role.file);
      write_file(folder + role.file, bytes);
      PictureFate fate = PICTURE_MISSING;
      SDL_Surface* decoded = decode_skin_picture((folder + role.file).c_str(), &fate);
      EXPECT_EQ(fate, c.fate);
      EXPECT_EQ(decoded != nullptr, c.fate == PICTURE_READ);
      SDL_FreeSurface(decoded);
    }
    for (const Role& role : roles) unlink((folder + role.file).c_str());
  }
}

// ---- a picture that decodes but cannot be converted ----

// A background of 640x480 (900 KiB of 24-bit pixels once decoded), under
// an address-space limit that leaves room to decode it (and the built-in
// picture after it) but neither for the 600 KiB of its conversion to the
// 16-bit screen nor for the copy of the part the screens draw, as a
// console whose memory runs short would: the built-in picture of the role
// is shown, not a black surface. Each check runs in a child process, which
// alone gets the limit. (The other roles' pictures are cut to the part the
// screens draw before any conversion too.)
struct ConversionFails : SkinLoad, ::testing::WithParamInterface<Role> {};

// The exit status of a child process that runs the check under an
// address-space limit of what it has mapped and these bytes more.
template <typename Check> int in_a_child_under(long long extra, Check check) {
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(limit_memory_to_now_plus(extra) ? check() : 3);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_P(ConversionFails, TheBuiltinPictureIsShown) {
  const std::string unusable = memory_limit_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  if (needs_a_process_of_its_own()) {
    EXPECT_TRUE(passes_in_a_process_of_its_own());
    return;
  }
  const Role& role = GetParam();
  const std::string path = use_skin("huge") + role.file;
  const int k = role_index(role);
  const int w = 2 * skin_pictures[k].w, h = 2 * skin_pictures[k].h;
  SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  ASSERT_NE(picture, nullptr);
  SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 20, 40, 60));
  ASSERT_TRUE(save_surface_png(picture, path));
  SDL_FreeSurface(picture);
  // The limit is as meant: the picture decodes, its conversion fails, and
  // so does the copy of its top left that the screens draw (225 KiB) beside
  // it.
  const long long limit = 3LL * w * h + (100 << 10);
  EXPECT_EQ(in_a_child_under(limit,
                             [&] {
                               PictureFate fate;
                               SDL_Surface* decoded = decode_skin_picture(path.c_str(), &fate);
                               if (!decoded) return 4;
                               SDL_Surface* converted = convert_skin_picture(decoded, k);
                               return converted ? 5 : 0;
                             }),
            0);
  // What the child shows goes to a file (writing it takes no memory): the
  // built-in picture to compare it with would take room that the limit
  // does not count once freed.
  const std::string shown = dir.path + "shown.bin";
  EXPECT_EQ(in_a_child_under(limit,
                             [&] {
                               load_skin();
                               SDL_Surface* s = skin.*role.surface;
                               const int fd = open(shown.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                               if (fd < 0 || !s) return 6;
                               const ssize_t bytes = ssize_t(s->pitch) * s->h;
                               return write(fd, s->pixels, size_t(bytes)) == bytes && close(fd) == 0 ? 0 : 6;
                             }),
            0);
  SDL_Surface* expected = builtin(*role.image, true);
  ASSERT_NE(expected, nullptr);
  const std::string expected_bytes(static_cast<const char*>(expected->pixels), size_t(expected->pitch) * expected->h);
  SDL_FreeSurface(expected);
  EXPECT_TRUE(read_file(shown) == expected_bytes);
  // Without the limit the same picture is shown.
  load_skin();
  ASSERT_NE(skin.*role.surface, nullptr);
  EXPECT_EQ(pixel(skin.*role.surface, 5, 5), map(20, 40, 60));
}

INSTANTIATE_TEST_SUITE_P(Skins, ConversionFails, ::testing::Values(roles[0]));

} // namespace

namespace {

// A PNG of 40 colours (fewer than the 256 a surface of 8 bits is made with)
// in a pattern of its pixels' places, with ImageMagick's chunks.
std::string forty_colour_png(int w, int h) {
  return png_of(w, h, 8, 3, rows_of(w, h, 1, [](int x, int y, int) { return unsigned(x / 3 + y / 2) % 40; }),
                imagemagick_chunks(true), spread_palette().substr(0, 3 * 40));
}

// A palette background larger than the screen is cut to it keeping its own
// colours: at every gamma the skin's surfaces (and so its first frame) are
// byte for byte those of its 320x240 crop, its panels without black ones.
TEST_F(SkinLoad, AClippedPaletteBackgroundIsItsCrop) {
  write_file(use_skin("crop") + "bg.png", forty_colour_png(320, 240));
  write_file(use_skin("large") + "bg.png", forty_colour_png(640, 480));
  discover_skins();
  SDL_Surface* Skin::*const surfaces[] = {&Skin::background, &Skin::backdrop, &Skin::panel_tile, &Skin::header_tile};
  for (const float gamma : {0.5f, 0.8f, 1.37f, 2.0f}) {
    SCOPED_TRACE(gamma);
    settings.gamma = gamma;
    std::string shown[2];
    for (int k = 0; k < 2; k++) {
      use_skin(k == 0 ? "crop" : "large");
      load_skin();
      compose_browser_background();
      for (SDL_Surface* Skin::*s : surfaces) {
        ASSERT_NE(skin.*s, nullptr);
        shown[k].append(static_cast<const char*>((skin.*s)->pixels), size_t((skin.*s)->pitch) * size_t((skin.*s)->h));
      }
    }
    EXPECT_TRUE(shown[0] == shown[1]);
  }
}

} // namespace
