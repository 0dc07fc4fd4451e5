// The scripted tour of every screen, played by vorpex-replay on the demo
// card exactly as scripts/run plays it without a display: every screenshot
// is written, shows its screen, and the tools left their marks on the card.
#include "support/emulation.h"
#include "support/fixture.h"
#include "support/screen_check.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <string>

namespace {

// Whether a pixel of a screenshot is black.
bool black_at(SDL_Surface* shot, int x, int y) { return surface_colour(shot, x, y) == PixelColour{0, 0, 0}; }

TEST(Tour, EveryScreenIsShotAndTheToolsWork) {
  if (under_emulation())
    GTEST_SKIP() << "vorpex-replay is a program of the emulated processor, which this test's shell cannot start; "
                    "scripts/cross-check plays the tour under the emulator and compares its screenshots";
  TempDir dir;
  const std::string source = VORPEX_SOURCE_DIR;
  const std::string card = dir.path + "card/";
  const std::string run = dir.path + "run/";
  ASSERT_EQ(system(("'" + source + "/scripts/make-demo-card' '" + card + "' >/dev/null").c_str()), 0);
  make_dir(run);
  make_dir(run + "skin");
  make_dir(run + "lng");
  make_dir(run + "tour");
  write_file(run + "lng/english.lng", read_file(source + "/assets/lng/english.lng"));
  std::string associations = read_file(source + "/assets/vorpex.vqa");
  for (std::string::size_type at; (at = associations.find("/mnt/sd/")) != std::string::npos;)
    associations.replace(at, 8, card);
  write_file(run + "vorpex.vqa", associations);

  const std::string command = "cd '" + run + "' && '" VORPEX_BINARY_DIR "/src/vorpex-replay' --card '" + card + "' '" +
                              source + "/scripts/tour.txt' >replay.log 2>&1";
  ASSERT_EQ(system(command.c_str()), 0) << read_file(run + "replay.log");

  struct Shot {
    const char* name;
    int x, y; // a pixel of the cursor or choice bar, black on this screen
  } shots[] = {
      {"01-browser", 312, 36},  {"02-apps", 312, 36},         {"03-launch", 70, 139},
      {"04-recorded", 312, 72}, {"05-paste-target", 312, 36}, {"06-copy-dialog", 70, 145},
      {"07-copied", 312, 36},   {"08-overwrite", 70, 139},    {"09-rename-keyboard", 156, 139},
      {"10-delete", 70, 133},   {"11-new-folder", 156, 133},  {"12-new-folder-made", 312, 36},
      {"13-settings", 70, 55},  {"14-quit", 125, 115},
  };
  for (const Shot& s : shots) {
    SDL_Surface* shot = IMG_Load((run + "tour/" + s.name + ".png").c_str());
    ASSERT_NE(shot, nullptr) << s.name;
    EXPECT_EQ(shot->w, 320);
    EXPECT_EQ(shot->h, 240);
    EXPECT_TRUE(black_at(shot, s.x, s.y)) << s.name;
    EXPECT_FALSE(black_at(shot, 160, 5)) << s.name;
    SDL_FreeSurface(shot);
  }
  EXPECT_TRUE(exists(card + "empty/new"));
  EXPECT_FALSE(exists(card + "empty/hi"));
  EXPECT_FALSE(exists(card + "empty/hello.gpe"));
  EXPECT_EQ(read_file(card + "apps/hello.gpe").substr(0, 9), "#!/bin/sh");
}

// A script reaches a settings row by its name, down or up from the row it
// names after "from"; a name that no row has, or a line of another shape,
// fails the script before anything plays.
TEST(Tour, ASettingsRowIsReachedByItsNameAndAMissingOneFailsTheScript) {
  if (under_emulation())
    GTEST_SKIP() << "vorpex-replay is a program of the emulated processor, which this test's shell cannot start";
  struct Case {
    const char* what;
    std::string moves; // on the settings screen, which opens on its first row
    int status;
    std::string found; // in the saved vorpex.ini, or in what the player said
  } table[] = {
      {"down to sort, then to save and return",
       "settings-row sort\ntap right\nsettings-row save_and_return from sort\n", 0, "\nsort: 2\n"},
      {"up from the last row",
       "settings-row return_without_saving\nsettings-row sort from return_without_saving\ntap left\n"
       "settings-row save_and_return from sort\n",
       0, "\nsort: 0\n"},
      {"a row that is not there", "settings-row no_such_row\n", 1, "the settings screen has no row 'no_such_row'"},
      {"from a row that is not there", "settings-row sort from nowhere\n", 1,
       "the settings screen has no row 'nowhere'"},
      {"a key with its colon", "settings-row sort:\n", 1, "the settings screen has no row 'sort:'"},
      {"another shape", "settings-row sort to gamma\n", 1, "settings-row takes ROW or ROW from ROW"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string card = dir.path + "card/", run = dir.path + "run/";
    make_dir(card);
    make_dir(run);
    make_dir(run + "lng");
    write_file(run + "lng/english.lng", read_file(std::string(VORPEX_SOURCE_DIR) + "/assets/lng/english.lng"));
    write_file(run + "moves.txt", "tap select\nwait 2\n" + c.moves + "tap b\nwait 2\nend\n");
    const std::string command = "cd '" + run + "' && '" VORPEX_BINARY_DIR "/src/vorpex-replay' --card '" + card +
                                "' moves.txt >replay.log 2>&1";
    const int status = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << read_file(run + "replay.log");
    EXPECT_EQ(WEXITSTATUS(status) != 0, c.status != 0) << read_file(run + "replay.log");
    const std::string said = c.status == 0 ? read_file(run + "vorpex.ini") : read_file(run + "replay.log");
    EXPECT_NE(said.find(c.found), std::string::npos) << said;
  }
}

} // namespace
