// The skin list: "default", then the folders of ./skin/ (links followed).
#include "skins/skin.h"

#include "core/browsing.h"
#include "support/fixture.h"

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

enum class Item { folder, file, link };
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

// 3 + 252 = 255 bytes, the longest file name Linux takes, starting with bytes that are not plain
// text.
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
    {"name_of_255_bytes", {{Item::folder, long_name, ""}}, {long_name}},
    {"mixed",
     {{Item::file, "readme.txt", ""}, {Item::folder, "blue", ""}, {Item::folder, "red", ""},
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
