// The measure of what a person must see on the contact sheet's screens:
// the WCAG figures of text and selection on made-up screens whose ratios
// are known, the CIEDE2000 difference on its published pairs, and the
// shipped skins measured by vorpex-replay --contrast on the demo card in
// every shipped language, against the goals.
#include "contrast.h"

#include "core/browsing.h"
#include "core/layout.h"

#include "support/emulation.h"
#include "support/fixture.h"
#include "support/kernel_card.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

const Rgb8 black = {0, 0, 0}, white = {255, 255, 255}, red = {255, 0, 0}, blue = {0, 0, 255}, grey = {118, 118, 118};

TEST(Contrast, LuminanceAndRatioOfKnownColours) {
  EXPECT_DOUBLE_EQ(relative_luminance(black), 0);
  EXPECT_DOUBLE_EQ(relative_luminance(white), 1);
  EXPECT_NEAR(relative_luminance(red), 0.2126, 1e-9);
  EXPECT_NEAR(relative_luminance(blue), 0.0722, 1e-9);
  EXPECT_DOUBLE_EQ(contrast_ratio(white, black), 21);
  EXPECT_DOUBLE_EQ(contrast_ratio(black, white), 21);
  EXPECT_DOUBLE_EQ(contrast_ratio(grey, grey), 1);
  EXPECT_NEAR(contrast_ratio(red, white), 3.998, 0.001);
  EXPECT_NEAR(contrast_ratio(blue, white), 8.592, 0.001);
  EXPECT_NEAR(contrast_ratio(grey, white), 4.542, 0.001);
}

Screenshot screen_of(std::initializer_list<Rgb8> pixels) {
  Screenshot s;
  s.w = static_cast<int>(pixels.size());
  s.h = 1;
  s.pixels.assign(pixels.begin(), pixels.end());
  return s;
}

// One row of six pixels: four glyph pixels (black ink and white ink differ
// there) over known backgrounds, a pixel that is no text although the
// screen differs from the blank one (something else moved), and a glyph
// pixel covered by something drawn later (the same in every render).
TEST(Contrast, FiguresOfAMadeUpScreen) {
  const Screenshot shown = screen_of({white, red, grey, blue, white, black});
  const Screenshot blank = screen_of({black, white, white, white, black, black});
  const Screenshot black_ink = screen_of({black, black, black, black, white, black});
  const Screenshot white_ink = screen_of({white, white, white, white, white, black});
  const ContrastFigures f = measure_contrast(shown, blank, black_ink, white_ink);
  EXPECT_EQ(f.text_pixels, 4);
  EXPECT_NEAR(f.lowest, 3.998, 0.001); // red on white
  EXPECT_EQ(f.under_4_5, 1);           // red on white
  EXPECT_EQ(f.under_7, 2);             // and the grey on white, 4.54:1

  // Text whose ink is the colour behind it is text of ratio 1.
  const ContrastFigures same = measure_contrast(blank, blank, black_ink, white_ink);
  EXPECT_EQ(same.text_pixels, 4);
  EXPECT_DOUBLE_EQ(same.lowest, 1);
  EXPECT_EQ(same.under_4_5, 4);

  ContrastFigures total = f;
  add_figures(&total, same);
  EXPECT_EQ(total.text_pixels, 8);
  EXPECT_DOUBLE_EQ(total.lowest, 1);
  EXPECT_EQ(total.under_4_5, 5);
  EXPECT_EQ(total.under_7, 6);

  const ContrastFigures none = measure_contrast(shown, blank, black_ink, black_ink);
  EXPECT_EQ(none.text_pixels, 0);
  EXPECT_DOUBLE_EQ(none.lowest, 21);
}

// ---- the selection ----

// A made-up screen for the selection: every pixel of the background (a
// panel, unless a header is painted), and rectangles drawn over it. The
// render with the far background differs from it in every background pixel;
// the panels' picture is the panel colour everywhere.
struct MadeUpScreen {
  Screenshot blank, far, panels;
  explicit MadeUpScreen(Rgb8 ground) {
    for (Screenshot* s : {&blank, &far, &panels}) {
      s->w = SCREEN_W;
      s->h = SCREEN_H;
      s->pixels.assign(size_t(SCREEN_W) * SCREEN_H, ground);
    }
    far.pixels.assign(far.pixels.size(),
                      Rgb8{uint8_t(255 - ground.r), uint8_t(255 - ground.g), uint8_t(255 - ground.b)});
  }
  // Something drawn over the background: the same in both renders.
  void draw(int x, int y, int w, int h, Rgb8 c) {
    for (int py = y; py < y + h; py++)
      for (int px = x; px < x + w; px++) {
        const size_t k = size_t(py) * SCREEN_W + size_t(px);
        blank.pixels[k] = far.pixels[k] = c;
      }
  }
  // Background of another brightness than the panels' (a header).
  void header(int x, int y, int w, int h, Rgb8 c) {
    for (int py = y; py < y + h; py++)
      for (int px = x; px < x + w; px++) blank.pixels[size_t(py) * SCREEN_W + size_t(px)] = c;
  }
  // A dialog's panel outlined in black, as the dialogs draw their boxes.
  void outline(int x, int y, int w, int h) {
    draw(x - 1, y, 1, h, black);
    draw(x + w, y, 1, h, black);
    draw(x, y - 1, w, 1, black);
    draw(x, y + h, w, 1, black);
  }
};

const Rgb8 panel = {86, 98, 112}, darker = {60, 60, 60}, lighter = {130, 130, 130};

struct SelectionCase {
  const char* what;
  SheetScreen own; // the screen's own marks, where the table puts them
  void (*make)(MadeUpScreen* s);
  bool marked;         // a mark with ground beside it
  Rgb8 mark;           // its colour
  Rgb8 lowest_ground;  // the ground the lowest figure is taken against
  const char* missing; // the own marks not found ("" when every one is)
};

void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.what; }

// Where the made-up marks lie, from the screen's layout: a quit dialog of
// three lines on a panel 240 wide (its body from y 114, its choices at 114
// and 126), a name dialog of nine lines with its strip on line 6 (the
// keyboard's cell at 156,139, its first choice at y 150).
const int PANEL_X = 40, PANEL_W = 240, QUIT_BODY_Y = 114, CELL_X = 156, CELL_Y = 139, NAME_CHOICE_Y = 150;
const SheetScreen browser_on(int row) { return SheetScreen{"made up", 1, {cursor_bar_at(row)}}; }
const SheetScreen none = {"made up", 0, {}};
const SheetScreen quit_choice(int choice) { return SheetScreen{"made up", 1, {dialog_choice_at(3, choice)}}; }
const SheetScreen name_dialog = {"made up", 2, {keyboard_cell_at(9, 6), dialog_choice_at(9, 0)}};

const SelectionCase selection_cases[] = {
    {"a cursor bar on the list", browser_on(3),
     [](MadeUpScreen* s) { s->draw(CURSOR_BAR_X, LIST_TOP + ROW_HEIGHT * 3, CURSOR_BAR_W, ROW_HEIGHT, black); }, true,
     black, panel, ""},
    {"a cursor bar with an icon drawn over it", browser_on(2),
     [](MadeUpScreen* s) {
       s->draw(CURSOR_BAR_X, LIST_TOP + ROW_HEIGHT * 2, CURSOR_BAR_W, ROW_HEIGHT, black);
       s->draw(ICON_X, LIST_TOP + ROW_HEIGHT * 2, ICON_SIDE, ICON_SIDE, lighter);
     },
     true, black, panel, ""},
    {"a dialog's bar against its outline below and the panel above", quit_choice(1),
     [](MadeUpScreen* s) {
       s->outline(PANEL_X, QUIT_BODY_Y, PANEL_W, 2 * ROW_HEIGHT);
       s->draw(PANEL_X, QUIT_BODY_Y + ROW_HEIGHT, PANEL_W, ROW_HEIGHT, black);
     },
     true, black, panel, ""},
    {"a bar under a header is seen against the panel, not the header", quit_choice(0),
     [](MadeUpScreen* s) {
       s->header(PANEL_X, QUIT_BODY_Y - ROW_HEIGHT, PANEL_W, 11, darker);
       s->outline(PANEL_X, QUIT_BODY_Y, PANEL_W, 2 * ROW_HEIGHT);
       s->draw(PANEL_X, QUIT_BODY_Y, PANEL_W, ROW_HEIGHT, black);
     },
     true, black, panel, ""},
    {"the bar's lowest figure is that of the darkest panel pixel beside it", browser_on(0),
     [](MadeUpScreen* s) {
       s->draw(CURSOR_BAR_X, LIST_TOP, CURSOR_BAR_W, ROW_HEIGHT, black);
       s->blank.pixels[size_t(LIST_TOP + ROW_HEIGHT) * SCREEN_W + 100] = darker;
       s->panels.pixels[size_t(LIST_TOP + ROW_HEIGHT) * SCREEN_W + 100] = darker;
     },
     true, black, darker, ""},
    {"the keyboard's cell, touching the bar under it", name_dialog,
     [](MadeUpScreen* s) {
       s->draw(CELL_X, CELL_Y, GLYPH_W + 1, GLYPH_H + 2, black);
       s->draw(5, NAME_CHOICE_Y, 310, ROW_HEIGHT, black);
     },
     true, black, panel, ""},
    {"the selected tool's frame", none,
     [](MadeUpScreen* s) {
       s->draw(TOOL_STRIP_X - 1 + TOOL_CELL_W * 2, TOOL_STRIP_Y - 1, TOOL_CELL_W + 1, TOOL_CELL_H + 1, black);
       s->draw(TOOL_STRIP_X + TOOL_CELL_W * 2, TOOL_STRIP_Y, TOOL_CELL_W, TOOL_CELL_H, lighter);
     },
     true, black, panel, ""},
    {"a thumb on its track", none, [](MadeUpScreen* s) { s->draw(TRACK_X, TRACK_TOP + 40, TRACK_W, 20, white); }, true,
     white, panel, ""},
    {"a thumb that fills its track has no track beside it", none,
     [](MadeUpScreen* s) { s->draw(TRACK_X, TRACK_TOP, TRACK_W, TRACK_H, white); }, false, white, panel, ""},
    {"a panel's outline is no mark", none, [](MadeUpScreen* s) { s->outline(40, 60, 240, 120); }, false, black, panel,
     ""},
    {"a notice box is no mark", none,
     [](MadeUpScreen* s) {
       s->draw(60, NOTICE_TOP, 200, NOTICE_H + 2, white);
       s->draw(61, NOTICE_TOP + 1, 198, NOTICE_H, black);
     },
     false, black, panel, ""},
    {"a black bar where the screen has no mark of its own is no mark", none,
     [](MadeUpScreen* s) { s->draw(CURSOR_BAR_X, LIST_TOP, CURSOR_BAR_W, ROW_HEIGHT, black); }, false, black, panel,
     ""},
    // The screen's own mark is missing, whatever other marks it shows.
    {"a cursor bar in the panel's colour, while the tool frame shows", browser_on(0),
     [](MadeUpScreen* s) {
       s->draw(CURSOR_BAR_X, LIST_TOP, CURSOR_BAR_W, ROW_HEIGHT, panel);
       s->draw(TOOL_STRIP_X - 1, TOOL_STRIP_Y - 1, TOOL_CELL_W + 1, TOOL_CELL_H + 1, black);
       s->draw(TOOL_STRIP_X, TOOL_STRIP_Y, TOOL_CELL_W, TOOL_CELL_H, lighter);
     },
     true, black, panel, "the browser's cursor bar"},
    {"a cursor bar on another row than the screen's", browser_on(3),
     [](MadeUpScreen* s) { s->draw(CURSOR_BAR_X, LIST_TOP + ROW_HEIGHT * 5, CURSOR_BAR_W, ROW_HEIGHT, black); }, false,
     black, panel, "the browser's cursor bar"},
    {"a dialog's bar off the middle of the screen", quit_choice(0),
     [](MadeUpScreen* s) {
       s->outline(PANEL_X + 20, QUIT_BODY_Y, PANEL_W, 2 * ROW_HEIGHT);
       s->draw(PANEL_X + 20, QUIT_BODY_Y, PANEL_W, ROW_HEIGHT, black);
     },
     false, black, panel, "the dialog's chosen answer"},
    {"a name dialog's chosen answer without the keyboard's cell", name_dialog,
     [](MadeUpScreen* s) { s->draw(5, NAME_CHOICE_Y, 310, ROW_HEIGHT, black); }, true, black, panel,
     "the keyboard's chosen cell"},
};

struct Selection : ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, MarksAgainstThePanelBesideThem) {
  const SelectionCase& c = GetParam();
  MadeUpScreen s(panel);
  c.make(&s);
  const SelectionFigures f = measure_selection(s.blank, s.far, s.panels, c.own);
  EXPECT_EQ(f.missing, c.missing);
  if (!c.marked) {
    EXPECT_EQ(f.mark_pixels, 0);
    EXPECT_DOUBLE_EQ(f.lowest, 21);
    return;
  }
  EXPECT_GT(f.mark_pixels, 0);
  EXPECT_DOUBLE_EQ(f.lowest, contrast_ratio(c.mark, c.lowest_ground));
}

INSTANTIATE_TEST_SUITE_P(Contrast, Selection, ::testing::ValuesIn(selection_cases));

TEST(Contrast, SelectionOfScreensOfAnotherSizeIsNone) {
  MadeUpScreen s(panel);
  s.draw(CURSOR_BAR_X, LIST_TOP, CURSOR_BAR_W, ROW_HEIGHT, black);
  Screenshot small = s.panels;
  small.pixels.pop_back();
  const SelectionFigures unmeasured = measure_selection(s.blank, s.far, small, browser_on(0));
  EXPECT_EQ(unmeasured.mark_pixels, 0);
  EXPECT_FALSE(unmeasured.missing.empty());
  SelectionFigures total = measure_selection(s.blank, s.far, s.panels, browser_on(0));
  EXPECT_EQ(total.missing, "");
  const double one = total.lowest;
  add_selection(&total, SelectionFigures());
  EXPECT_DOUBLE_EQ(total.lowest, one);
}

// The table of the sheet's screens names every screenshot its script takes,
// in the script's order, and no other.
TEST(Contrast, TheTableOfMarksHoldsEveryShotOfTheSheet) {
  std::istringstream script(read_file(std::string(VORPEX_SOURCE_DIR) + "/scripts/sheet.txt"));
  std::vector<std::string> shots;
  std::string line;
  while (getline(script, line))
    if (line.compare(0, 11, "shot shots/") == 0) shots.push_back(line.substr(11));
  ASSERT_EQ(shots.size(), size_t(SHEET_SCREEN_COUNT));
  for (size_t k = 0; k < shots.size(); k++) {
    EXPECT_EQ(shots[k], sheet_screens[k].shot);
    EXPECT_EQ(sheet_screen_of(shots[k]), &sheet_screens[k]);
    EXPECT_GE(sheet_screens[k].mark_count, 1) << shots[k];
  }
  EXPECT_EQ(sheet_screen_of("99-nothing.png"), nullptr);
}

// ---- the inks ----

TEST(Contrast, LabOfKnownColours) {
  struct Known {
    Rgb8 colour;
    Lab lab;
  };
  const Known known[] = {{black, {0, 0, 0}},
                         {white, {100, 0, 0}},
                         {red, {53.2408, 80.0925, 67.2032}},
                         {blue, {32.2970, 79.1875, -107.8602}},
                         {{0, 255, 0}, {87.7347, -86.1827, 83.1793}}};
  for (const Known& k : known) {
    const Lab lab = lab_of(k.colour);
    EXPECT_NEAR(lab.l, k.lab.l, 0.01) << int(k.colour.r) << "," << int(k.colour.g) << "," << int(k.colour.b);
    EXPECT_NEAR(lab.a, k.lab.a, 0.01) << int(k.colour.r) << "," << int(k.colour.g) << "," << int(k.colour.b);
    EXPECT_NEAR(lab.b, k.lab.b, 0.01) << int(k.colour.r) << "," << int(k.colour.g) << "," << int(k.colour.b);
  }
}

// The published test pairs of the CIEDE2000 formula (Sharma, Wu and Dalal),
// which reach every branch of its hue arithmetic: hues on either side of
// 0 and 180 degrees, a colour without chroma, and the blue region where
// the rotation term counts.
TEST(Contrast, Ciede2000OfThePublishedPairs) {
  struct Pair {
    Lab x, y;
    double difference;
  };
  const Pair pairs[] = {
      {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {{50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
      {{50, 2.8361, -74.0200}, {50, 0, -82.7485}, 3.4412},
      {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
      {{50, -1.1848, -84.8006}, {50, 0, -82.7485}, 1.0000},
      {{50, -0.9009, -85.5211}, {50, 0, -82.7485}, 1.0000},
      {{50, 0, 0}, {50, -1, 2}, 2.3669},
      {{50, -1, 2}, {50, 0, 0}, 2.3669},
      {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0009}, 7.1792},
      {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0010}, 7.1792},
      {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0011}, 7.2195},
      {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0012}, 7.2195},
      {{50, -0.0010, 2.4900}, {50, 0.0009, -2.4900}, 4.8045},
      {{50, -0.0010, 2.4900}, {50, 0.0010, -2.4900}, 4.8045},
      {{50, -0.0010, 2.4900}, {50, 0.0011, -2.4900}, 4.7461},
      {{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
      {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
      {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
      {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
      {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
      {{50, 2.5, 0}, {50, 3.1736, 0.5854}, 1.0000},
      {{50, 2.5, 0}, {50, 3.2972, 0}, 1.0000},
      {{50, 2.5, 0}, {50, 1.8634, 0.5757}, 1.0000},
      {{50, 2.5, 0}, {50, 3.2592, 0.3350}, 1.0000},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
      {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
      {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
      {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
      {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
      {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
      {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
      {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
      {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
  };
  for (const Pair& p : pairs) {
    EXPECT_NEAR(ciede2000(p.x, p.y), p.difference, 0.0001) << p.x.l << " " << p.x.a << " " << p.x.b;
    EXPECT_NEAR(ciede2000(p.y, p.x), p.difference, 0.0001) << "the other way round";
  }
  EXPECT_DOUBLE_EQ(ciede2000(lab_of(grey), lab_of(grey)), 0);
}

TEST(Contrast, LowestDifferenceBetweenTwoInks) {
  const Rgb8 cream = {255, 250, 238}, gold = {255, 222, 40};
  const double white_gold = ciede2000(lab_of(white), lab_of(gold)), cream_gold = ciede2000(lab_of(cream), lab_of(gold));
  EXPECT_DOUBLE_EQ(lowest_difference({white, cream}, {gold}), std::min(white_gold, cream_gold));
  EXPECT_DOUBLE_EQ(lowest_difference({gold}, {white, cream}), std::min(white_gold, cream_gold));
  EXPECT_DOUBLE_EQ(lowest_difference({white, gold}, {gold}), 0);
  EXPECT_DOUBLE_EQ(lowest_difference({}, {gold}), 0);
}

// ---- the shipped skins ----

const std::string source = VORPEX_SOURCE_DIR;

// The goals every shipped skin meets on every screen in every shipped
// language: text at least 4.5:1 against its ground, a selection mark at
// least 3:1 against the panel beside it, and the inks of a list at least
// 20 apart (CIEDE2000); the tool's own figures for them, the same.
static_assert(TEXT_GOAL == 4.5 && SELECTION_GOAL == 3.0 && INK_GOAL == 20.0, "the goals the tool holds a skin to");

struct Shipped {
  std::string skin, language;
};

void PrintTo(const Shipped& shipped, std::ostream* out) { *out << shipped.skin << " in " << shipped.language; }

// The names in a folder of the sources, each without the ending given.
std::vector<std::string> names_in(const std::string& folder, const std::string& ending) {
  std::vector<std::string> names;
  if (DIR* d = opendir((source + "/" + folder).c_str())) {
    while (struct dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name[0] != '.' && name.size() > ending.size() &&
          name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
        names.push_back(name.substr(0, name.size() - ending.size()));
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<Shipped> every_shipped_skin_and_language() {
  std::vector<Shipped> all;
  for (const std::string& skin : names_in("assets/skins", ""))
    for (const std::string& language : names_in("assets/lng", ".lng")) all.push_back(Shipped{skin, language});
  return all;
}

struct ShippedSkinContrast : ::testing::TestWithParam<Shipped> {};

// Whether scripts/with-console-card can make its mount namespace here (a
// chroot, or a container without the right, cannot).
bool console_card_can_be_made() {
  return system(("'" + source + "/scripts/with-console-card' true >/dev/null 2>&1").c_str()) == 0;
}

// The whole contact sheet on the demo card at /mnt/sd/ of a 1 GB card of
// its own (so that no figure on screen changes between the renders), with
// the skin given (the build's drawing of a shipped one, or none: the
// built-in skin) and a shipped language. Where no mount namespace can be
// made here (a chroot, a container without the right), the test runs in
// the user-mode kernel, which can make one; where that kernel cannot run
// either, it skips: the tool's copies of the card would then be folders,
// and the renders show their free space, which other programs change.
// Says whether the tool played here (with what it printed and its exit
// status), or the test ran in the kernel, or why it can run nowhere.
enum Played {
  PLAYED_HERE,
  PLAYED_IN_THE_KERNEL,
  PLAYED_NOWHERE
};
Played play_contrast(const std::string& skin, const std::string& language, std::string* figures, int* status) {
  TempDir dir;
  const std::string run = dir.path + "run/";
  make_dir(run);
  make_dir(run + "lng");
  make_dir(run + "skin");
  write_file(run + "lng/" + language + ".lng", read_file(source + "/assets/lng/" + language + ".lng"));
  write_file(run + "vorpex.vqa", read_file(source + "/assets/vorpex.vqa"));
  if (skin != "default") {
    make_dir(run + "skin/" + skin);
    for (const char* picture : {"bg.png", "fonte.png", "icones.png", "outils.png"}) {
      const std::string drawn =
          read_file(std::string(VORPEX_BINARY_DIR "/assets/images/skins/") + skin + "/" + picture);
      EXPECT_FALSE(drawn.empty()) << "the build drew no " << picture << " of " << skin;
      if (drawn.empty()) return PLAYED_IN_THE_KERNEL;
      write_file(run + "skin/" + skin + "/" + picture, drawn);
    }
  }
  const std::string tool = program_command(VORPEX_BINARY_DIR "/src/vorpex-replay") + " --contrast --language " +
                           language + " --skin " + skin;
  if (!console_card_can_be_made() && kernel_card_mount_point().empty()) {
    // The user-mode kernel, whose root this process is, can make the mount
    // namespace that cannot be made here: the test runs there.
    KernelCard kernel(dir.path);
    *figures = "no mount namespace can be made here, and " + kernel.skip_reason;
    if (!kernel.ready()) return PLAYED_NOWHERE;
    const KernelRun inside = kernel.run(this_test_inside_the_kernel(), 600000);
    if (kernel.never_started()) return PLAYED_NOWHERE;
    EXPECT_TRUE(inside.finished) << inside.output << inside.console;
    EXPECT_EQ(inside.status, 0) << inside.output;
    return PLAYED_IN_THE_KERNEL;
  }
  const std::string command =
      "cd '" + run + "' && '" + source + "/scripts/with-console-card' " + tool + " --card /mnt/sd/ >figures.txt 2>&1";
  const int played = system(command.c_str());
  *figures = read_file(run + "figures.txt");
  *status = WIFEXITED(played) ? WEXITSTATUS(played) : -1;
  return PLAYED_HERE;
}

// The line of every screen holds the lowest text ratio and the lowest
// selection ratio, each at its goal, and "meets"; the line of the inks their
// lowest difference; then a line for each goal, beside its figure, that it
// meets, and the skin's verdict. The tool exits with 0.
TEST_P(ShippedSkinContrast, EveryScreenMeetsTheGoals) {
  const Shipped& goal = GetParam();
  std::string figures;
  int status = -1;
  const Played played = play_contrast(goal.skin, goal.language, &figures, &status);
  if (played == PLAYED_NOWHERE) GTEST_SKIP() << figures;
  if (played != PLAYED_HERE) return;
  ASSERT_EQ(status, 0) << figures;
  int screens = 0, goals = 0;
  bool inks = false, summed = false, verdict = false;
  std::istringstream lines(figures);
  std::string line;
  getline(lines, line); // the heading
  while (getline(lines, line)) {
    if (line.compare(0, 4, "inks") == 0) {
      // "inks (CIEDE2000) white/mark D ... ; lowest D"
      const size_t lowest = line.rfind("lowest ");
      ASSERT_NE(lowest, std::string::npos) << line;
      EXPECT_GE(strtod(line.c_str() + lowest + 7, nullptr), INK_GOAL) << line;
      inks = true;
      continue;
    }
    if (line.compare(0, 5, "goal ") == 0) {
      // "goal text at least 4.5:1: lowest F on SCREEN at (X, Y): meets"
      static const char* const goal_lines[] = {"goal text at least 4.5:1: lowest ",
                                               "goal selection at least 3:1: lowest ",
                                               "goal inks at least 20 (CIEDE2000): lowest "};
      ASSERT_LT(goals, 3) << line;
      EXPECT_EQ(line.compare(0, strlen(goal_lines[goals]), goal_lines[goals]), 0) << line;
      EXPECT_EQ(line.substr(line.size() - 7), ": meets") << line;
      goals++;
      continue;
    }
    if (line.compare(0, 9, "the skin ") == 0) {
      EXPECT_EQ(line, "the skin " + goal.skin + " meets every goal");
      verdict = true;
      continue;
    }
    // "name of the screen   text-pixels lowest under-4.5% under-7% selection  meets"
    long text_pixels = 0;
    double lowest = 0, under_4_5 = 0, under_7 = 0, selection = 0;
    char said[16] = "";
    ASSERT_TRUE(line.size() > 28 && sscanf(line.c_str() + 28, "%ld %lf %lf%% %lf%% %lf %15s", &text_pixels, &lowest,
                                           &under_4_5, &under_7, &selection, said) == 6)
        << "a screen without text or without a selection mark: " << line;
    EXPECT_GT(text_pixels, 0) << line;
    EXPECT_GE(lowest, TEXT_GOAL) << line;
    EXPECT_GE(selection, SELECTION_GOAL) << line;
    EXPECT_EQ(line.substr(line.size() - 7), "  meets") << line;
    if (line.compare(0, 12, "every screen") == 0) summed = true;
    else screens++;
  }
  EXPECT_TRUE(inks) << figures;
  EXPECT_TRUE(summed) << figures;
  EXPECT_EQ(goals, 3) << figures;
  EXPECT_TRUE(verdict) << figures;
  EXPECT_EQ(screens, SHEET_SCREEN_COUNT) << figures;
}

INSTANTIATE_TEST_SUITE_P(Skins, ShippedSkinContrast, ::testing::ValuesIn(every_shipped_skin_and_language()),
                         [](const ::testing::TestParamInfo<Shipped>& tested) {
                           return tested.param.skin + "_" + tested.param.language;
                         });

// The built-in skin's figures are its own: its white text on light blue
// panels falls short of the text goal, its grey ink is close to white, and
// its black bars stand out. The tool says so, goal by goal, and exits with
// 1; every screen's own mark is found.
TEST(Contrast, TheBuiltInSkinFallsShortAndTheToolSaysSo) {
  std::string figures;
  int status = -1;
  const Played played = play_contrast("default", "english", &figures, &status);
  if (played == PLAYED_NOWHERE) GTEST_SKIP() << figures;
  if (played != PLAYED_HERE) return;
  EXPECT_EQ(status, 1) << figures;
  for (const char* said :
       {"\nbrowser                         1438     1.77      99.72%     99.72%       8.30  "
        "falls short: text\n",
        "\nevery screen                   30835     1.01      89.85%     89.85%       8.30  "
        "falls short: text\n",
        "\ngoal text at least 4.5:1: lowest 1.01 on prompt after cut or copy at (41, 126): falls short\n",
        "\ngoal selection at least 3:1: lowest 8.30 on browser: meets\n",
        "\ngoal inks at least 20 (CIEDE2000): lowest 13.4 (white/grey): falls short\n",
        "\nthe skin default falls short of 2 goals\n"})
    EXPECT_NE(figures.find(said), std::string::npos) << said << figures;
  EXPECT_EQ(figures.find("not found"), std::string::npos) << figures;
}

} // namespace
