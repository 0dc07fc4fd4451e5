// Language discovery in lng/ and the message table read from a language file.
#include "platform/platform.h"
#include "settings/language.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Both the card root and the working directory point at the temporary folder, so a path built from
// either one reaches the test's own lng/. Both are process-wide and stay set after the test, which
// is why each test that touches files calls this first.
void enter(const TempDir& dir) {
  platform_set_card_root(dir.path.c_str());
  EXPECT_EQ(0, chdir(dir.path.c_str()));
}

// Copies only the first language_count entries, then sorts them: a directory listing has no fixed
// order, so expected lists are written alphabetically.
std::vector<std::string> discovered() {
  std::vector<std::string> names(language_list, language_list + language_count);
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

TEST(Languages, OnlyNamesEndingInLngAreListed) {
  TempDir dir;
  enter(dir);
  make_dir(dir.path + "lng");
  // ".lng" has no name before its ending, "englishlng" has no dot and "ENGLISH.LNG" differs in
  // case, so none of them is listed. "a.lng" is the shortest name that is.
  for (const char* name : {"english.lng", "deutsch.lng", ".lng", "englishlng", "ENGLISH.LNG", "a.lng", "readme.txt",
                           "x.lng.bak", "old.lng~"})
    write_file(dir.path + "lng/" + name, "0: x\n");
  make_dir(dir.path + "lng/folder.lng"); // the kind of entry is not looked at
  discover_languages();
  EXPECT_EQ((std::vector<std::string>{"a", "deutsch", "english", "folder"}), discovered());
  // A second discovery has to replace the list. If it appended, the count would be 8.
  discover_languages();
  EXPECT_EQ(4, language_count);
}

TEST(Languages, NoLanguageFolderGivesAnEmptyList) {
  TempDir dir;
  enter(dir);
  discover_languages();
  EXPECT_EQ(0, language_count);
  // Here lng exists but cannot be opened as a folder. The result must be the same empty list as
  // when nothing is there.
  write_file(dir.path + "lng", "not a folder");
  discover_languages();
  EXPECT_EQ(0, language_count);
}

TEST(Languages, ListStopsAtItsCapacity) {
  TempDir dir;
  enter(dir);
  make_dir(dir.path + "lng");
  std::vector<std::string> all;
  for (int i = 0; i < 40; i++) {
    all.push_back("language" + std::to_string(i));
    write_file(dir.path + "lng/" + all.back() + ".lng", "0: x\n");
  }
  discover_languages();
  // Which of the forty files get in depends on the directory order, so the checks below ask only
  // that the list is full, holds no name twice and holds no name that was not made.
  ASSERT_EQ(LANGUAGE_CAPACITY, language_count);
  std::vector<std::string> names = discovered();
  // std::unique only finds equal neighbours. It works here because discovered() returns the names
  // sorted.
  EXPECT_EQ(names.end(), std::unique(names.begin(), names.end()));
  for (const std::string& name : names) EXPECT_NE(all.end(), std::find(all.begin(), all.end(), name)) << name;
}

// A file's well-formed keys set their messages and nothing else; keys of
// any other form set nothing.
TEST(Messages, WellFormedKeysSetTheirText) {
  struct Expected {
    int n;
    const char* text;
  } expected[] = {
      {0, "zero"},   {1, "Launch program"}, {2, "Launch"},      {3, "a  b"},  {4, " "},
      {5, "second"}, {6, "Tabbed text"},    {7, "caf\xc3\xa9"}, {8, "split"}, {70, "last"},
  };
  TempDir dir;
  enter(dir);
  make_dir(dir.path + "lng");
  // An underscore in the text becomes a blank, so "_" alone is a text of one blank and counts as
  // set. Of two lines with key 5 the later wins. Key 6 shows that blanks before the key and around
  // the text are dropped, along with the carriage return. The 255 blanks fill one chunk of
  // reading, so "8: split" begins the next chunk and is taken as a line. The last line has no
  // newline and still counts.
  write_file(dir.path + "lng/test.lng", "0: zero\n"
                                        "1: Launch_program\n"
                                        "2: Launch program\n"
                                        "3: a__b\n"
                                        "4: _\n"
                                        "5: first\n5: second\n"
                                        "  6:\tTabbed_text \r\n"
                                        "7: caf\xc3\xa9\n" +
                                            std::string(255, ' ') +
                                            "8: split\n" // the rest of a long line is a line
                                            "70: last");
  load_language("test");
  // Goes through the whole table, not just the expected entries, so a key that lands on the wrong
  // message is caught too.
  for (int n = 0; n < MESSAGE_COUNT; n++) {
    const char* text = nullptr;
    for (const Expected& e : expected)
      if (e.n == n) text = e.text;
    EXPECT_EQ(text != nullptr, message_is_set(static_cast<Message>(n))) << n;
    // Messages 41 and 42 have English words of their own when not set.
    const char* unset = n == 41 ? "The copy failed." : n == 42 ? "The folder could not be created." : "";
    EXPECT_STREQ(text ? text : unset, message(static_cast<Message>(n))) << n;
  }
}

TEST(Messages, OtherKeysSetNothing) {
  TempDir dir;
  enter(dir);
  make_dir(dir.path + "lng");
  // Most lines carry the number of a real message, so a reader that forgave a leading zero, a
  // sign, a second colon or a blank before the colon would set that message and fail the loop
  // below. 71 is the first number past the table.
  write_file(dir.path + "lng/test.lng",
             "012: x\n+12: x\n12 x\n12:: x\n12:\n# 12: x\n#12: x\n00: x\n-0: x\n71: x\n100: x\n"
             "1a: x\n: x\n1 : x\n 12 : x\n\xef\xbc\x91: x\n" +
                 std::string(253, ' ') + "12: x\n"); // "12" ends one chunk, ": x" starts the next
  load_language("test");
  for (int n = 0; n < MESSAGE_COUNT; n++)
    EXPECT_FALSE(message_is_set(static_cast<Message>(n))) << n << " " << message(static_cast<Message>(n));
}

// The range a finding names is the range the reader takes: its first key
// sets the first message, its last key the last, and the key after it
// sets none.
TEST(Messages, TheKeyRangeNamedIsTheOneRead) {
  const std::string range = message_key_range();
  const std::string::size_type to = range.find(" to ");
  ASSERT_NE(to, std::string::npos) << range;
  // The 4 skips " to ". What is left on each side is a key in the form a file has it, since the
  // cases below put a text straight after it.
  const std::string first = range.substr(0, to), last = range.substr(to + 4);
  // atoi stops at the first character that is not a digit, so a last key of "70:" gives 70 and the
  // key past it is "71:".
  const std::string past = std::to_string(atoi(last.c_str()) + 1) + ":";
  struct Case {
    std::string key;
    LanguageLine kind;
    Message number;
  } cases[] = {{first, LANGUAGE_MESSAGE, static_cast<Message>(0)},
               {last, LANGUAGE_MESSAGE, static_cast<Message>(MESSAGE_COUNT - 1)},
               {past, LANGUAGE_BAD_KEY, NO_MESSAGE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(range + ", key " + c.key);
    // Declared inside the loop, so no result of one case can pass for the result of the next.
    Message number = NO_MESSAGE;
    std::string key, text;
    bool more = false;
    EXPECT_EQ(read_language_line((c.key + " text").c_str(), &number, &key, &text, &more), c.kind);
    if (c.kind == LANGUAGE_MESSAGE) {
      EXPECT_EQ(number, c.number);
    }
  }
}

TEST(Messages, NumbersOutsideTheTableAreEmpty) {
  // The last value is the smallest int. It is written as a subtraction because 2147483648 does not
  // fit an int, and the list needs elements of one type.
  for (int n : {-1, 71, 1000, -2147483647 - 1}) {
    EXPECT_STREQ("", message(static_cast<Message>(n)));
    EXPECT_FALSE(message_is_set(static_cast<Message>(n)));
  }
}

TEST(Messages, ALaterFileLeavesNothingOfAnEarlierOne) {
  TempDir dir;
  enter(dir);
  make_dir(dir.path + "lng");
  write_file(dir.path + "lng/one.lng", "1: one\n2: two\n");
  write_file(dir.path + "lng/two.lng", "2: deux\n3: trois\n");
  // Message 1 is only in the first file, 2 is in both and 3 is only in the second. After the
  // second load, 1 must be unset, 2 replaced and 3 set.
  load_language("one");
  load_language("two");
  EXPECT_FALSE(message_is_set(MSG_FILES));
  EXPECT_STREQ("", message(MSG_FILES));
  EXPECT_STREQ("deux", message(MSG_FOLDERS));
  EXPECT_STREQ("trois", message(MSG_SIZE));
}

TEST(Messages, MissingFileIsReportedAndLeavesEveryMessageUnset) {
  // The second name is made of printf conversions and must come out letter for letter, so it may
  // not be used as a format. The third exists but is a folder, which counts as a missing file.
  struct Case {
    const char* name;
    const char* printed;
  } cases[] = {
      {"french", "erreur lng/french.lng inexistant !\n"},
      {"%s%n%x", "erreur lng/%s%n%x.lng inexistant !\n"},
      {"folder", "erreur lng/folder.lng inexistant !\n"},
  };
  TempDir dir;
  enter(dir);
  make_dir(dir.path + "lng");
  make_dir(dir.path + "lng/folder.lng");
  write_file(dir.path + "lng/english.lng", "12: Launch\n");
  for (const Case& c : cases) {
    // Loading a good file first gives the failing load something to clear. Without it the messages
    // could be unset simply because nothing had set them.
    load_language("english");
    ASSERT_STREQ("Launch", message(MSG_TOOL_LAUNCH));
    testing::internal::CaptureStdout();
    load_language(c.name);
    EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout());
    for (int n = 0; n < MESSAGE_COUNT; n++) EXPECT_FALSE(message_is_set(static_cast<Message>(n))) << c.name << " " << n;
  }
}
