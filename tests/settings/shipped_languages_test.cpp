// Every language file shipped in assets/lng/ sets every message the screens
// draw, in the font's characters, short enough for the places it is drawn
// (the font is 6 pixels a character). A new translation is checked as soon
// as its file is in the folder.
#include "platform/platform.h"
#include "settings/language.h"
#include "support/fixture.h"

#include <ctype.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string shipped_dir = VORPEX_SOURCE_DIR "/assets/lng/";

std::vector<std::string> shipped_languages() {
  std::vector<std::string> names;
  if (DIR* d = opendir(shipped_dir.c_str())) {
    while (struct dirent* e = readdir(d)) {
      size_t length = strlen(e->d_name);
      if (length > 4 && strcmp(e->d_name + length - 4, ".lng") == 0) names.emplace_back(e->d_name, length - 4);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string test_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

int width(const std::string& text) { return 6 * static_cast<int>(text.size()); }
int length(int n) { return static_cast<int>(strlen(message(n))); }
std::string text(int n) { return message(n); }

class ShippedLanguage : public testing::TestWithParam<std::string> {
protected:
  TempDir dir;
  void SetUp() override {
    platform_set_card_root(dir.path.c_str());
    make_dir(dir.path + "lng");
    write_file(dir.path + "lng/" + GetParam() + ".lng", read_file(shipped_dir + GetParam() + ".lng"));
    ASSERT_EQ(0, chdir(dir.path.c_str()));
    load_language(GetParam());
  }
};

} // namespace

// The program falls back on english when vorpex.ini names no language.
TEST(ShippedLanguages, EnglishIsAmongThem) {
  std::vector<std::string> names = shipped_languages();
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "english"));
}

TEST_P(ShippedLanguage, SetsEveryDrawnMessageInPrintableAscii) {
  for (int n = 0; n < MESSAGE_COUNT; n++) {
    // 18 and 62 are free numbers: no screen asks for them. 41 and 42 are
    // the notices of a failed copy and a folder that could not be made.
    bool needed = n != 18 && n != 62;
    if (needed) {
      EXPECT_TRUE(message_is_set(n)) << "message " << n;
    }
    for (const char* p = message(n); *p; p++)
      EXPECT_TRUE(*p >= 0x20 && *p <= 0x7E) << "message " << n << " byte " << int(static_cast<unsigned char>(*p));
  }
}

TEST_P(ShippedLanguage, TextsFitWhereTheyAreDrawn) {
  // The confirm button and the three keyboard keys.
  EXPECT_LE(length(44), 39);
  EXPECT_LE(length(54) + length(55) + length(56), 31);
  // The launcher's footer: the clock label and OK with the keys, centred.
  int footer = 6 * (length(48) + length(56)) + 54;
  int footer_x = (320 - footer) / 2;
  EXPECT_LE(footer, 255);
  EXPECT_LE(footer_x + 52 + 6 * length(48), 255);
  for (int n : {20, 21, 41, 42, 43, 47, 51, 52, 53, 65, 66, 67, 68, 69, 70}) EXPECT_LE(length(n), 50) << "message " << n;

  // Settings rows with the widest value each can show.
  std::string longest_column;
  for (int n : {3, 4, 5})
    if (text(n).size() > longest_column.size()) longest_column = text(n);
  std::string longest_language;
  for (const std::string& name : shipped_languages())
    if (name.size() > longest_language.size()) longest_language = name;
  std::vector<std::string> rows = {
      text(23) + " 200",
      text(24) + " 100",
      text(25) + " 2.009999",
      text(31) + " " + longest_column,
      text(34) + " " + longest_language,
      text(35) + " " + std::string("default") + std::string(9, ' '),
      text(36) + " JJ MM AAAA",
  };
  for (int n : {26, 27, 28, 29, 30, 32, 33, 37, 38, 39}) rows.push_back(text(n));
  for (const std::string& row : rows) EXPECT_LE(width(row), 316) << row;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguage, testing::ValuesIn(shipped_languages()), test_name);
