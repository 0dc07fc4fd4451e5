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
  void (*make)(MadeUpScreen* s);
  bool marked;        // a mark with ground beside it
  Rgb8 mark;          // its colour
  Rgb8 lowest_ground; // the ground the lowest figure is taken against
};

void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.what; }

const SelectionCase selection_cases[] = {
    {"a cursor bar on the list",
     [](MadeUpScreen* s) { s->draw(CURSOR_BAR_X, LIST_TOP + ROW_HEIGHT * 3, CURSOR_BAR_W, ROW_HEIGHT, black); }, true,
     black, panel},
    {"a dialog's bar against its outline below and the panel above",
     [](MadeUpScreen* s) {
       s->outline(40, 90, 240, 3 * ROW_HEIGHT);
       s->draw(40, 90 + 2 * ROW_HEIGHT, 240, ROW_HEIGHT, black);
     },
     true, black, panel},
    {"a bar under a header is seen against the panel, not the header",
     [](MadeUpScreen* s) {
       s->header(40, 78, 240, 11, darker);
       s->outline(40, 90, 240, 2 * ROW_HEIGHT);
       s->draw(40, 90, 240, ROW_HEIGHT, black);
     },
     true, black, panel},
    {"the bar's lowest figure is that of the darkest panel pixel beside it",
     [](MadeUpScreen* s) {
       s->draw(CURSOR_BAR_X, LIST_TOP, CURSOR_BAR_W, ROW_HEIGHT, black);
       s->blank.pixels[size_t(LIST_TOP + ROW_HEIGHT) * SCREEN_W + 100] = darker;
       s->panels.pixels[size_t(LIST_TOP + ROW_HEIGHT) * SCREEN_W + 100] = darker;
     },
     true, black, darker},
    {"the keyboard's cell, touching the bar under it",
     [](MadeUpScreen* s) {
       s->draw(156, 133, GLYPH_W + 1, GLYPH_H + 2, black);
       s->draw(5, 144, 310, ROW_HEIGHT, black);
     },
     true, black, panel},
    {"the selected tool's frame",
     [](MadeUpScreen* s) {
       s->draw(TOOL_STRIP_X - 1 + TOOL_CELL_W * 2, TOOL_STRIP_Y - 1, TOOL_CELL_W + 1, TOOL_CELL_H + 1, black);
       s->draw(TOOL_STRIP_X + TOOL_CELL_W * 2, TOOL_STRIP_Y, TOOL_CELL_W, TOOL_CELL_H, lighter);
     },
     true, black, panel},
    {"a thumb on its track", [](MadeUpScreen* s) { s->draw(TRACK_X, TRACK_TOP + 40, TRACK_W, 20, white); }, true, white,
     panel},
    {"a thumb that fills its track has no track beside it",
     [](MadeUpScreen* s) { s->draw(TRACK_X, TRACK_TOP, TRACK_W, TRACK_H, white); }, false, white, panel},
    {"a panel's outline is no mark", [](MadeUpScreen* s) { s->outline(40, 60, 240, 120); }, false, black, panel},
    {"a notice box is no mark",
     [](MadeUpScreen* s) {
       s->draw(60, NOTICE_TOP, 200, NOTICE_H + 2, white);
       s->draw(61, NOTICE_TOP + 1, 198, NOTICE_H, black);
     },
     false, black, panel},
    {"a black rectangle higher than a row is no bar",
     [](MadeUpScreen* s) { s->draw(40, 60, 100, ROW_HEIGHT + 2, black); }, false, black, panel},
};

struct Selection : ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, MarksAgainstThePanelBesideThem) {
  const SelectionCase& c = GetParam();
  MadeUpScreen s(panel);
  c.make(&s);
  const SelectionFigures f = measure_selection(s.blank, s.far, s.panels);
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
  EXPECT_EQ(measure_selection(s.blank, s.far, small).mark_pixels, 0);
  SelectionFigures total = measure_selection(s.blank, s.far, s.panels);
  const double one = total.lowest;
  add_selection(&total, SelectionFigures());
  EXPECT_DOUBLE_EQ(total.lowest, one);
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
// 20 apart (CIEDE2000).
const double TEXT_GOAL = 4.5, SELECTION_GOAL = 3.0, INK_GOAL = 20.0;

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
// its own (so that no figure on screen changes between the renders). Where
// no mount namespace can be made here (a chroot, a container without the
// right), the test runs in the user-mode kernel, which can make one; where
// that kernel cannot run either, it skips: the tool's copies of the card
// would then be folders, and the renders show their free space, which other
// programs change. The line of every screen holds the lowest text ratio and
// the lowest selection ratio, and the last line the lowest difference of
// the inks.
TEST_P(ShippedSkinContrast, EveryScreenMeetsTheGoals) {
  const Shipped& goal = GetParam();
  TempDir dir;
  const std::string run = dir.path + "run/";
  make_dir(run);
  make_dir(run + "lng");
  make_dir(run + "skin");
  make_dir(run + "skin/" + goal.skin);
  write_file(run + "lng/" + goal.language + ".lng", read_file(source + "/assets/lng/" + goal.language + ".lng"));
  write_file(run + "vorpex.vqa", read_file(source + "/assets/vorpex.vqa"));
  for (const char* picture : {"bg.png", "fonte.png", "icones.png", "outils.png"}) {
    const std::string drawn =
        read_file(std::string(VORPEX_BINARY_DIR "/assets/images/skins/") + goal.skin + "/" + picture);
    ASSERT_FALSE(drawn.empty()) << "the build drew no " << picture << " of " << goal.skin;
    write_file(run + "skin/" + goal.skin + "/" + picture, drawn);
  }
  const std::string tool = program_command(VORPEX_BINARY_DIR "/src/vorpex-replay") + " --contrast --language " +
                           goal.language + " --skin " + goal.skin;
  if (!console_card_can_be_made() && kernel_card_mount_point().empty()) {
    // The user-mode kernel, whose root this process is, can make the mount
    // namespace that cannot be made here: the test runs there.
    KernelCard kernel(dir.path);
    if (!kernel.ready()) GTEST_SKIP() << "no mount namespace can be made here, and " << kernel.skip_reason;
    const KernelRun inside = kernel.run(this_test_inside_the_kernel(), 600000);
    if (kernel.never_started()) GTEST_SKIP() << "no mount namespace can be made here, and " << kernel.skip_reason;
    ASSERT_TRUE(inside.finished) << inside.output << inside.console;
    EXPECT_EQ(inside.status, 0) << inside.output;
    return;
  }
  const std::string command =
      "cd '" + run + "' && '" + source + "/scripts/with-console-card' " + tool + " --card /mnt/sd/ >figures.txt 2>&1";
  const int status = system(command.c_str());
  const std::string figures = read_file(run + "figures.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << figures;
  int screens = 0;
  bool inks = false;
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
    // "name of the screen   text-pixels lowest under-4.5% under-7% selection"
    long text_pixels = 0;
    double lowest = 0, under_4_5 = 0, under_7 = 0, selection = 0;
    ASSERT_TRUE(line.size() > 28 && sscanf(line.c_str() + 28, "%ld %lf %lf%% %lf%% %lf", &text_pixels, &lowest,
                                           &under_4_5, &under_7, &selection) == 5)
        << "a screen without text or without a selection mark: " << line;
    EXPECT_GT(text_pixels, 0) << line;
    EXPECT_GE(lowest, TEXT_GOAL) << line;
    EXPECT_GE(selection, SELECTION_GOAL) << line;
    screens++;
  }
  EXPECT_TRUE(inks) << figures;
  EXPECT_GE(screens, 20) << figures;
}

INSTANTIATE_TEST_SUITE_P(Skins, ShippedSkinContrast, ::testing::ValuesIn(every_shipped_skin_and_language()),
                         [](const ::testing::TestParamInfo<Shipped>& tested) {
                           return tested.param.skin + "_" + tested.param.language;
                         });

} // namespace
