// vorpex.vqa: pairs of a three-byte name ending and a program.
#include "platform/platform.h"
#include "settings/associations.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Makes the temporary folder both the card root and the working directory, so the vorpex.vqa a
// test writes there is the one load_associations() reads.
void enter(const TempDir& dir) {
  platform_set_card_root(dir.path.c_str());
  EXPECT_EQ(0, chdir(dir.path.c_str()));
}

// Copies the filled part of the global table into a vector, so that one comparison checks the
// count, the order and both words of each pair.
Pairs loaded() {
  Pairs pairs;
  for (int i = 0; i < associations.count; i++) pairs.emplace_back(associations.extension[i], associations.program[i]);
  return pairs;
}

} // namespace

// An ending longer than three bytes drops its line (jpeg, mpeg) while a shorter one stays (c). A
// line without a program gives no pair, words after the program are ignored, and a repeated ending
// keeps both entries.
TEST(Associations, PairsAreReadInOrder) {
  struct Case {
    const char* file;
    Pairs pairs;
  } cases[] = {
      {"# extension program\ntxt /apps/view.gpe\n", {{"txt", "/apps/view.gpe"}}},
      {"\n   \n\t\nmp3 /p.gpe\n", {{"mp3", "/p.gpe"}}},
      {"txt\nmp3 /p.gpe\n", {{"mp3", "/p.gpe"}}},
      {"txt /a.gpe --fast /b\n", {{"txt", "/a.gpe"}}},
      {"jpeg /view.gpe\nmpeg /movie.gpe\njpg /view.gpe\n", {{"jpg", "/view.gpe"}}},
      {"txt /one.gpe\ntxt /two.gpe\n", {{"txt", "/one.gpe"}, {"txt", "/two.gpe"}}},
      {"c /cc.gpe\nTXT /upper.gpe\n", {{"c", "/cc.gpe"}, {"TXT", "/upper.gpe"}}},
      {"#tx /p.gpe\n", {{"#tx", "/p.gpe"}}}, // only a lone "#" starts a comment
      {"# txt /p.gpe\n", {}},
      {"\tnes\t/nes.gpe\r\n", {{"nes", "/nes.gpe"}}},
      {"ogg /player.gpe", {{"ogg", "/player.gpe"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    enter(dir);
    write_file(dir.path + "vorpex.vqa", c.file);
    load_associations();
    EXPECT_EQ(c.pairs, loaded());
  }
}

TEST(Associations, TableStopsAtItsCapacity) {
  TempDir dir;
  enter(dir);
  std::string file;
  // Counting from 100 keeps each ending at three bytes, so none is dropped for its length. Place
  // 127 then holds 100 + 127 = 227 with /p127.
  for (int i = 0; i < 130; i++) file += std::to_string(100 + i) + " /p" + std::to_string(i) + "\n";
  write_file(dir.path + "vorpex.vqa", file);
  load_associations();
  ASSERT_EQ(ASSOCIATION_CAPACITY, associations.count);
  EXPECT_STREQ("100", associations.extension[0]);
  EXPECT_STREQ("227", associations.extension[127]);
  EXPECT_EQ("/p127", associations.program[127]);
}

TEST(Associations, EachLoadStartsAfresh) {
  TempDir dir;
  enter(dir);
  write_file(dir.path + "vorpex.vqa", "txt /a\nmp3 /b\n");
  load_associations();
  // A loader that appended to the table would end with four pairs here.
  load_associations();
  EXPECT_EQ(2, associations.count);
  // With the file gone, the two pairs of the load before must not linger.
  unlink((dir.path + "vorpex.vqa").c_str());
  load_associations();
  EXPECT_EQ(0, associations.count);
}

TEST(Associations, SampleFileNamesItsDemoPrograms) {
  TempDir dir;
  enter(dir);
  write_file(dir.path + "vorpex.vqa", read_file(VORPEX_SOURCE_DIR "/assets/vorpex.vqa"));
  load_associations();
  Pairs pairs = loaded();
  for (const char* ending : {"txt", "mp3", "ogg", "avi", "nes"}) {
    bool found = false;
    for (const auto& pair : pairs) found = found || pair.first == ending;
    EXPECT_TRUE(found) << ending;
  }
  // A find() result of 0 means the program's path begins with /mnt/sd/, not merely that it
  // contains it.
  for (const auto& pair : pairs) {
    EXPECT_EQ(3u, pair.first.size()) << pair.first;
    EXPECT_EQ(0u, pair.second.find("/mnt/sd/")) << pair.second;
  }
}
