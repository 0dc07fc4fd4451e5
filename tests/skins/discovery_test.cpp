// The skin list: "default", then the folders of ./skin/ (links followed).
#include "skins/skin.h"

#include "core/browsing.h"
#include "core/layout.h"
#include "core/settings_record.h"
#include "settings/language.h"
#include "support/fixture.h"
#include "support/screen_check.h"
#include "ui/draw.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <vector>

namespace {

// Runs discover_skins on a skin folder laid out in a temporary directory, then reads the globals
// skin_list and skin_count. The fixture makes that directory both the working directory and
// start_dir; start_dir loses the last character of dir.path, the slash that lets the tests append
// names directly. The names after the first are sorted or put in a set before they are compared,
// so no test depends on the order in which the folder is read.
struct SkinFolder : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    start_dir = dir.path.substr(0, dir.path.size() - 1);
  }
  // Members are destroyed after TearDown, so the process has left the directory by the time dir
  // goes.
  void TearDown() override { (void)chdir("/"); }
};

std::vector<std::string> after_default() {
  // Needs skin_count to be at least 1: with 0 the range would begin after its end, which is why
  // the listing test asserts the count first.
  std::vector<std::string> names(skin_list + 1, skin_list + skin_count);
  std::sort(names.begin(), names.end());
  return names;
}

enum class Item {
  folder,
  file,
  link
};
struct Entry {
  Item item;
  std::string name;
  std::string target; // links only, relative to skin/
};
struct ListingCase {
  const char* label;
  std::vector<Entry> entries;
  std::vector<std::string> listed; // sorted, after "default"
};

// The longest name "skin: NAME" holds in a line the settings file reads
// whole, and names it cannot hold: too long, or with a blank or a control
// byte that would cut it or start a line of its own.
const std::string longest_name = std::string("\xff") + std::string(247, 'n');
const std::string long_name = std::string("\xff\x01 ") + std::string(252, 'n');

const ListingCase listing_cases[] = {
    {"empty", {}, {}},
    {"file", {{Item::file, "readme.txt", ""}}, {}},
    {"empty_folder", {{Item::folder, "blue", ""}}, {"blue"}},
    {"default_again", {{Item::folder, "default", ""}}, {"default"}},
    {"link_to_folder", {{Item::folder, "real", ""}, {Item::link, "alias", "real"}}, {"alias", "real"}},
    {"link_outside", {{Item::link, "far", "../elsewhere"}}, {"far"}},
    {"broken_link", {{Item::link, "gone", "nowhere"}}, {}},
    {"link_to_file", {{Item::file, "notes", ""}, {Item::link, "to_notes", "notes"}}, {}},
    {"longest_name_the_file_holds", {{Item::folder, longest_name, ""}}, {longest_name}},
    {"names_the_file_cannot_hold",
     {{Item::folder, long_name, ""},
      {Item::folder, longest_name + "n", ""},
      {Item::folder, "two words", ""},
      {Item::folder, "tab\there", ""},
      {Item::folder, "line\nbreak", ""},
      {Item::folder, "rubout\x7f", ""},
      {Item::link, "a link", "real"},
      {Item::folder, "real", ""}},
     {"real"}},
    {"mixed",
     {{Item::file, "readme.txt", ""},
      {Item::folder, "blue", ""},
      {Item::folder, "red", ""},
      {Item::link, "gone", "nowhere"}},
     {"blue", "red"}},
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.label; }

struct Listing : SkinFolder, ::testing::WithParamInterface<ListingCase> {};

TEST_P(Listing, ListsFoldersAfterDefault) {
  const ListingCase& c = GetParam();
  make_dir(dir.path + "skin");
  // The target of link_outside: from skin/, "../elsewhere" leads here.
  make_dir(dir.path + "elsewhere");
  for (const Entry& e : c.entries) {
    std::string path = dir.path + "skin/" + e.name;
    if (e.item == Item::folder) make_dir(path);
    if (e.item == Item::file) write_file(path, "x");
    // symlink does not look at its target, so the broken link can be made as well.
    if (e.item == Item::link) {
      ASSERT_EQ(symlink(e.target.c_str(), path.c_str()), 0);
    }
  }
  discover_skins();
  ASSERT_GE(skin_count, 1);
  EXPECT_EQ(skin_list[0], "default");
  EXPECT_EQ(after_default(), c.listed);
}

std::string listing_label(const ::testing::TestParamInfo<ListingCase>& listing) { return listing.param.label; }

INSTANTIATE_TEST_SUITE_P(Skins, Listing, ::testing::ValuesIn(listing_cases), listing_label);

TEST_F(SkinFolder, MissingFolderIsCreated) {
  discover_skins();
  struct stat status;
  ASSERT_EQ(stat((dir.path + "skin").c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(skin_count, 1);
  EXPECT_EQ(skin_list[0], "default");
}

TEST_F(SkinFolder, UncreatableFolderSaysSoAndKeepsDefault) {
  // The parent folders are missing too, so creating a single folder there fails.
  start_dir = dir.path + "no/such/place";
  ::testing::internal::CaptureStdout();
  discover_skins();
  // Pushes out text still held by stdio before the capture is read.
  fflush(stdout);
  std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(said, "erreur de creation de ./skin/ ...\n");
  EXPECT_FALSE(exists(dir.path + "skin"));
  EXPECT_EQ(skin_count, 1);
  EXPECT_EQ(skin_list[0], "default");
}

TEST_F(SkinFolder, FortyFoldersFillThirtyTwoEntries) {
  make_dir(dir.path + "skin");
  std::set<std::string> made;
  for (int i = 0; i < 40; i++) {
    std::string name = "skin" + std::to_string(i);
    make_dir(dir.path + "skin/" + name);
    made.insert(name);
  }
  discover_skins();
  ASSERT_EQ(skin_count, 32);
  EXPECT_EQ(skin_list[0], "default");
  // 32 entries are "default" and 31 of the 40 folders. Which 31 is left open; the set drops
  // duplicates, so a size of 31 proves they differ.
  std::set<std::string> listed(skin_list + 1, skin_list + 32);
  EXPECT_EQ(listed.size(), 31u);
  for (const std::string& name : listed) EXPECT_EQ(made.count(name), 1u) << name;
}

// At start-up, 200 skin folders and 200 language files whose names the
// settings file cannot hold take no place in the lists, wherever the
// listing gives them: the five good ones of each are offered, and the skin
// and language the settings name are the ones used. (Of 205 names in any
// order, the first 32 hold all five good ones about once in 17,000.)
TEST(SkinAndLanguageLists, NamesTheFileCannotHoldTakeNoPlaceAtStartUp) {
  TempDir dir;
  make_dir(dir.path + "skin");
  make_dir(dir.path + "lng");
  for (int i = 0; i < 200; i++) {
    make_dir(dir.path + "skin/bad " + std::to_string(i));
    write_file(dir.path + "lng/bad " + std::to_string(i) + ".lng", "0: Bad\n");
  }
  std::set<std::string> good;
  for (int i = 1; i <= 5; i++) {
    const std::string name = "good" + std::to_string(i);
    make_dir(dir.path + "skin/" + name);
    write_file(dir.path + "lng/" + name + ".lng", "0: Folder" + std::to_string(i) + "\n");
    good.insert(name);
  }
  SDL_Surface* bg = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  ASSERT_NE(bg, nullptr);
  SDL_FillRect(bg, nullptr, SDL_MapRGB(bg->format, 40, 80, 120));
  ASSERT_EQ(SDL_SaveBMP(bg, (dir.path + "skin/good3/bg.png").c_str()), 0);
  SDL_FreeSurface(bg);

  start_in(dir, "skin: good3\nlanguage: good3\n");
  run_frames();
  EXPECT_EQ(std::set<std::string>(skin_list + 1, skin_list + skin_count), good);
  std::set<std::string> languages = good;
  languages.insert("english"); // the start's own
  EXPECT_EQ(std::set<std::string>(language_list, language_list + language_count), languages);
  EXPECT_EQ(skin_list[settings.skin], "good3");
  EXPECT_EQ(language_list[settings.language], "good3");
  EXPECT_EQ(pixel(0, 0), rgb(40, 80, 120)); // the background of good3
  EXPECT_TRUE(text_at(live(), "Folder3 (", ROW_WHITE, NAME_X, HEADING_Y));
  (void)chdir("/");
}

TEST_F(SkinFolder, SecondDiscoveryStartsAfresh) {
  make_dir(dir.path + "skin");
  make_dir(dir.path + "skin/blue");
  discover_skins();
  ASSERT_EQ(skin_count, 2);
  // A second run that kept or extended the old list would still count at least 2.
  remove_tree(dir.path + "skin/blue");
  discover_skins();
  EXPECT_EQ(skin_count, 1);
}

} // namespace
