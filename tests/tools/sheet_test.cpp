// The contact sheet, made by vorpex-replay on the demo card as an author
// makes it: one cell for every screenshot of scripts/sheet.txt, four to a
// row, each a screen with its name under it, in the language chosen.
#include "support/emulation.h"
#include "support/fixture.h"
#include "support/screen_check.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

const std::string source = VORPEX_SOURCE_DIR;

int shots_in_sheet_script() {
  const std::string script = read_file(source + "/scripts/sheet.txt");
  int shots = 0;
  for (size_t at = 0; (at = script.find("\nshot ", at)) != std::string::npos; at++) shots++;
  return shots;
}

// A run folder with every shipped language beside the demo card.
struct RunFolder {
  TempDir dir;
  std::string card = dir.path + "card/";
  std::string run = dir.path + "run/";
  RunFolder() {
    EXPECT_EQ(system(("'" + source + "/scripts/make-demo-card' '" + card + "' >/dev/null").c_str()), 0);
    make_dir(run);
    make_dir(run + "skin");
    make_dir(run + "lng");
    for (const char* name : {"english", "italiano"})
      write_file(run + "lng/" + name + ".lng", read_file(source + "/assets/lng/" + name + ".lng"));
    std::string associations = read_file(source + "/assets/vorpex.vqa");
    for (std::string::size_type at; (at = associations.find("/mnt/sd/")) != std::string::npos;)
      associations.replace(at, 8, card);
    write_file(run + "vorpex.vqa", associations);
  }
  int sheet(const std::string& options) {
    const std::string command = "cd '" + run + "' && " + program_command(VORPEX_BINARY_DIR "/src/vorpex-replay") +
                                " --card '" + card + "' --sheet sheet.png " + options + " >replay.log 2>&1";
    int status = system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(Sheet, OneCellForEveryScreenOfTheTour) {
  RunFolder folder;
  ASSERT_EQ(folder.sheet("--language english"), 0) << read_file(folder.run + "replay.log");
  SDL_Surface* sheet = IMG_Load((folder.run + "sheet.png").c_str());
  ASSERT_NE(sheet, nullptr);
  const int cells = shots_in_sheet_script();
  ASSERT_GE(cells, 20);
  const int rows = (cells + 3) / 4;
  const int cell_w = 324, cell_h = 257; // screen, name and gap
  EXPECT_EQ(sheet->w, 4 + 4 * cell_w);
  EXPECT_EQ(sheet->h, 4 + rows * cell_h);
  const PixelColour gap = surface_colour(sheet, 0, 0);
  for (int k = 0; k < rows * 4; k++) {
    const int x = 4 + (k % 4) * cell_w, y = 4 + (k / 4) * cell_h;
    bool screen_drawn = false, name_drawn = false;
    for (int dy = 0; dy < 240 && !screen_drawn; dy += 7)
      for (int dx = 0; dx < 320; dx += 5) screen_drawn |= !(surface_colour(sheet, x + dx, y + dy) == gap);
    for (int dy = 242; dy < 251; dy++)
      for (int dx = 0; dx < 320; dx++) name_drawn |= surface_colour(sheet, x + dx, y + dy) == PixelColour{255, 255, 255};
    EXPECT_EQ(screen_drawn, k < cells) << "cell " << k;
    EXPECT_EQ(name_drawn, k < cells) << "cell " << k;
  }
  SDL_FreeSurface(sheet);
  // The program ran in a folder of its own: nothing was added to this one.
  EXPECT_FALSE(exists(folder.run + "vorpex.ini"));
}

// The quit confirmation, the last cell, asks in the language given.
TEST(Sheet, ShowsTheLanguageGiven) {
  RunFolder folder;
  ASSERT_EQ(folder.sheet(""), 0) << read_file(folder.run + "replay.log");
  SDL_Surface* english = IMG_Load((folder.run + "sheet.png").c_str());
  ASSERT_EQ(folder.sheet("--language italiano"), 0) << read_file(folder.run + "replay.log");
  SDL_Surface* italian = IMG_Load((folder.run + "sheet.png").c_str());
  ASSERT_NE(english, nullptr);
  ASSERT_NE(italian, nullptr);
  const int last = shots_in_sheet_script() - 1;
  const int x = 4 + (last % 4) * 324, y = 4 + (last / 4) * 257;
  int different = 0;
  for (int dy = 100; dy < 140; dy++)
    for (int dx = 0; dx < 320; dx++) different += !(surface_colour(english, x + dx, y + dy) == surface_colour(italian, x + dx, y + dy));
  EXPECT_GT(different, 100);
  SDL_FreeSurface(english);
  SDL_FreeSurface(italian);

  EXPECT_EQ(folder.sheet("--language klingon"), 2);
  EXPECT_EQ(folder.sheet("--skin nowhere"), 2);
}

} // namespace
