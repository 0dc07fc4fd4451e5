// The contrast measure of the text on the contact sheet's screens: the
// WCAG figures on made-up screens whose ratios are known, and the shipped
// skins measured by vorpex-replay --contrast on the demo card, each against
// its goal.
#include "contrast.h"

#include "support/emulation.h"
#include "support/fixture.h"
#include "support/kernel_card.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <sstream>
#include <string>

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

// ---- the shipped skins ----

const std::string source = VORPEX_SOURCE_DIR;

struct Goal {
  const char* skin;
  double ratio; // every text pixel at least this
};

void PrintTo(const Goal& goal, std::ostream* out) { *out << goal.skin; }

struct ShippedSkinContrast : ::testing::TestWithParam<Goal> {};

// Whether scripts/with-console-card can make its mount namespace here (a
// chroot, or a container without the right, cannot).
bool console_card_can_be_made() {
  return system(("'" + source + "/scripts/with-console-card' true >/dev/null 2>&1").c_str()) == 0;
}

// The whole contact sheet, in English, on the demo card at /mnt/sd/ of a
// 1 GB card of its own (so that no figure on screen changes between the
// renders). Where no mount namespace can be made here (a chroot, a
// container without the right), the test runs in the user-mode kernel,
// which can make one; where that kernel cannot run either, it skips: the
// tool's copies of the card would then be folders, and the renders show
// their free space, which other programs change. The line of every screen
// together holds the lowest ratio and the number of text pixels under each
// goal.
TEST_P(ShippedSkinContrast, EveryTextPixelMeetsTheGoal) {
  const Goal& goal = GetParam();
  TempDir dir;
  const std::string run = dir.path + "run/";
  make_dir(run);
  make_dir(run + "lng");
  make_dir(run + "skin");
  make_dir(run + "skin/" + goal.skin);
  write_file(run + "lng/english.lng", read_file(source + "/assets/lng/english.lng"));
  write_file(run + "vorpex.vqa", read_file(source + "/assets/vorpex.vqa"));
  for (const char* picture : {"bg.png", "fonte.png", "icones.png", "outils.png"}) {
    const std::string drawn = read_file(std::string(VORPEX_BINARY_DIR "/assets/images/skins/") + goal.skin + "/" + picture);
    ASSERT_FALSE(drawn.empty()) << "the build drew no " << picture << " of " << goal.skin;
    write_file(run + "skin/" + goal.skin + "/" + picture, drawn);
  }
  const std::string tool =
      program_command(VORPEX_BINARY_DIR "/src/vorpex-replay") + " --contrast --language english --skin " + goal.skin;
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
  std::istringstream lines(figures);
  std::string line;
  getline(lines, line); // the heading
  while (getline(lines, line)) {
    // "name of the screen   text-pixels lowest under-4.5% under-7%"
    long text_pixels = 0;
    double lowest = 0;
    ASSERT_TRUE(line.size() > 28 && sscanf(line.c_str() + 28, "%ld %lf", &text_pixels, &lowest) == 2) << line;
    EXPECT_GT(text_pixels, 0) << line;
    EXPECT_GE(lowest, goal.ratio) << line;
    screens++;
  }
  EXPECT_GE(screens, 20) << figures;
}

const Goal goals[] = {{"daylight", 7.0}, {"dusk", 4.5}};
INSTANTIATE_TEST_SUITE_P(Skins, ShippedSkinContrast, ::testing::ValuesIn(goals),
                         [](const ::testing::TestParamInfo<Goal>& tested) { return std::string(tested.param.skin); });

} // namespace
