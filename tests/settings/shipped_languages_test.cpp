// Every language file shipped in assets/lng/ sets every message the screens
// draw, in the font's characters, short enough for the places it is drawn
// (the product's table of the room each line of text has). A new
// translation is checked as soon as its file is in the folder.
#include "platform/platform.h"
#include "settings/language.h"
#include "support/fixture.h"
#include "ui/text_room.h"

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
    if (message_is_drawn(static_cast<Message>(n))) {
      EXPECT_TRUE(message_is_set(static_cast<Message>(n))) << "message " << n;
    }
    for (const char* p = message(static_cast<Message>(n)); *p; p++)
      EXPECT_TRUE(*p >= 0x20 && *p <= 0x7E) << "message " << n << " byte " << int(static_cast<unsigned char>(*p));
  }
}

// Every line of the screens that holds texts has room for them, with the
// longest of the shipped language names on the settings screen.
TEST_P(ShippedLanguage, TextsFitWhereTheyAreDrawn) {
  size_t lengths[MESSAGE_COUNT];
  for (int n = 0; n < MESSAGE_COUNT; n++) lengths[n] = strlen(message(static_cast<Message>(n)));
  size_t longest_language = 0;
  for (const std::string& name : shipped_languages()) longest_language = std::max(longest_language, name.size());
  for (int k = 0; k < text_room_count(); k++) {
    const TextRoom& line = text_rooms()[k];
    EXPECT_LE(text_room_used(line, lengths, MESSAGE_COUNT, longest_language), line.room)
        << line.where << ", message " << line.messages[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguage, testing::ValuesIn(shipped_languages()), test_name);
