// The directory scan on real folders: kinds, icons, counters, dates and
// times, the name-ending rules, capacity, and names of any bytes.
#include "app/browser.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "model/entries.h"
#include "settings/associations.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace {

class Scan : public ::testing::Test {
protected:
  TempDir dir;
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    settings.sort = listing_order;
    settings.date_format = MONTH_FIRST;
    associations.count = 0;
    current_path = dir.path;
    // The view and the push as a browser starts: a scan leaves them alone.
    browser_view = BrowserView();
    full_update_done = 0;
  }
  int find(const std::string& name) {
    for (int i = 0; i < entries.count; i++)
      if (entries.name[i] == name) return i;
    return -1;
  }
};

// The view and the full update as a frame of the browser leaves them: the
// scan must not be what resets them.
void leave_a_moved_view() {
  browser_view.listing = entries.listing;
  browser_view.cursor = 1;
  browser_view.first_visible = 1;
  browser_view.name_offset = 7;
  browser_view.thumb_from_end = 1;
  full_update_done = 1;
}

// The browser follows the new listing: the view starts at its top and the
// next frame pushes the whole screen.
void expect_the_view_follows_the_new_listing() {
  follow_listing();
  EXPECT_EQ(browser_view.listing, entries.listing);
  EXPECT_EQ(browser_view.cursor, 0);
  EXPECT_EQ(browser_view.first_visible, 0);
  EXPECT_EQ(browser_view.name_offset, 0u);
  EXPECT_EQ(browser_view.thumb_from_end, 0);
  EXPECT_EQ(full_update_done, 0);
}

// The scan makes a new listing and leaves the view to the browser.
void expect_a_new_listing_and_the_view_untouched(uint32_t listing_before) {
  EXPECT_NE(entries.listing, listing_before);
  EXPECT_EQ(browser_view.cursor, 1);
  EXPECT_EQ(browser_view.first_visible, 1);
  EXPECT_EQ(full_update_done, 1);
}

TEST_F(Scan, DotEntriesComeFirstAndOnlyThemInAnEmptyFolder) {
  leave_a_moved_view();
  const uint32_t listing_before = entries.listing;
  scan_directory();
  expect_a_new_listing_and_the_view_untouched(listing_before);
  ASSERT_EQ(entries.count, 2);
  EXPECT_EQ(entries.name[0], ".");
  EXPECT_EQ(entries.name[1], "..");
  EXPECT_EQ(entries.icon[0], icon_self);
  EXPECT_EQ(entries.icon[1], icon_parent);
  EXPECT_EQ(entries.file_count, 0);
  EXPECT_EQ(entries.folder_count, 0);
  EXPECT_EQ(display_order[0], 0);
  EXPECT_EQ(display_order[1], 1);
  EXPECT_EQ(vthumb_step(entries.count), 65536);
  expect_the_view_follows_the_new_listing();
}

TEST_F(Scan, EveryKindOfEntry) {
  write_file(dir.path + "plain", "12345");
  make_dir(dir.path + "sub");
  symlink("sub", (dir.path + "to_sub").c_str());
  symlink("nowhere", (dir.path + "broken").c_str());
  mkfifo((dir.path + "pipe").c_str(), 0600);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::string socket_path = dir.path + "sock";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
  write_file(dir.path + ".profile", "");

  scan_directory();
  close(s);
  struct Expect {
    const char* name;
    EntryKind kind;
    uint8_t icon;
  } table[] = {
      {"plain", kind_file, icon_generic},    {"sub", kind_folder, icon_folder}, {"to_sub", kind_folder, icon_folder},
      {"broken", kind_other, icon_generic},  {"pipe", kind_fifo, icon_generic}, {"sock", kind_socket, icon_generic},
      {".profile", kind_file, icon_generic},
  };
  for (const Expect& e : table) {
    int i = find(e.name);
    ASSERT_GE(i, 2) << e.name;
    EXPECT_EQ(entries.kind[i], e.kind) << e.name;
    EXPECT_EQ(entries.icon[i], e.icon) << e.name;
  }
  EXPECT_EQ(entries.count, 9);
  EXPECT_EQ(entries.file_count, 2);
  EXPECT_EQ(entries.folder_count, 2);
  EXPECT_EQ(entries.longest_file_name, 8);
  EXPECT_EQ(entries.size[find("broken")], 0u);
  // Every described size counts, folders and the first two entries included.
  uint32_t sum = 0;
  for (int i = 0; i < entries.count; i++) sum += entries.size[i];
  EXPECT_EQ(entries.total_size, sum);
  EXPECT_GT(entries.size[0], 0u);
}

TEST_F(Scan, NameEndingsGiveIcons) {
  struct Case {
    const char* name;
    uint8_t icon;
  } table[] = {
      {"game.gpe", icon_program}, {"GAME.GPE", icon_program},     {"Game.Gpe", icon_program},
      {"tool.gpu", icon_utility}, {"a.mp3", icon_audio},          {".mp3", icon_generic},
      {"a.gp", icon_generic},     {"song.Mp3", icon_audio},       {"song.mP3", icon_generic},
      {"song.MP3", icon_audio},   {"readmertf", icon_text},       {"clip.ogm", icon_video},
      {"x.Jpg", icon_image},      {"x.jPG", icon_generic},        {"doc.odt", icon_text},
      {"notes.TXT", icon_text},   {"notes.txt", icon_associated}, {"rom.nes", icon_associated},
      {"rom.NES", icon_generic},  {"abcd", icon_generic},
  };
  strcpy(associations.extension[0], "txt");
  strcpy(associations.extension[1], "nes");
  strcpy(associations.extension[2], "text");
  associations.count = 3;
  for (const Case& c : table) write_file(dir.path + c.name, "x");
  scan_directory();
  for (const Case& c : table) {
    int i = find(c.name);
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(entries.icon[i], c.icon) << c.name;
  }
}

TEST_F(Scan, DateAndTimeTexts) {
  write_file(dir.path + "old", "");
  set_mtime(dir.path + "old", 2007, 3, 5, 9, 4, 7);
  scan_directory();
  int i = find("old");
  EXPECT_STREQ(entries.date_text[i], "03 05 2007");
  EXPECT_STREQ(entries.time_text[i], "09:04:07");
  settings.date_format = DAY_FIRST;
  scan_directory();
  i = find("old");
  EXPECT_STREQ(entries.date_text[i], "05 03 2007");
}

// A card's file system keeps dates far beyond a signed 32-bit count of
// seconds (FAT up to 2107): such a file is still a file with its size and
// its date, on a 32-bit machine too.
TEST_F(Scan, DatesBeyondA32BitClockAreDescribed) {
  // The moments lie on the edges of the clock counts: 0, then -1, which mktime also returns for an
  // error, then 2^31 - 1 and 2^31, and 2^32 at 06:28:16 in 2106. The last one ends in 58 because
  // FAT stores times in steps of two seconds.
  struct Case {
    const char* name;
    int year, month, day, hour, minute, second;
    const char* date;
    const char* time;
  } cases[] = {
      {"epoch", 1970, 1, 1, 0, 0, 0, "01 01 1970", "00:00:00"},
      {"before-epoch", 1969, 12, 31, 23, 59, 59, "12 31 1969", "23:59:59"},
      {"last-32-bit", 2038, 1, 19, 3, 14, 7, "01 19 2038", "03:14:07"},
      {"past-32-bit", 2038, 1, 19, 3, 14, 8, "01 19 2038", "03:14:08"},
      {"leap-2040", 2040, 2, 29, 12, 30, 45, "02 29 2040", "12:30:45"},
      {"past-unsigned-32-bit", 2106, 2, 7, 6, 28, 16, "02 07 2106", "06:28:16"},
      {"fat-last", 2107, 12, 31, 23, 59, 58, "12 31 2107", "23:59:58"},
  };
  for (const Case& c : cases) {
    write_file(dir.path + c.name, "12345");
    set_mtime(dir.path + c.name, c.year, c.month, c.day, c.hour, c.minute, c.second);
  }
  scan_directory();
  for (const Case& c : cases) {
    const int i = find(c.name);
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(entries.kind[i], kind_file) << c.name;
    EXPECT_EQ(entries.size[i], 5u) << c.name;
    EXPECT_STREQ(entries.date_text[i], c.date) << c.name;
    EXPECT_STREQ(entries.time_text[i], c.time) << c.name;
  }
}

TEST_F(Scan, ScrollStepFollowsTheCount) {
  // The steps fit 190 * 65536 / (count - 14), rounded down, where count includes the two dot
  // entries: 204 give 65536, 205 give 65192 and 1014 give 12451. Shorter lists stay at 65536, as
  // the empty folder shows.
  struct Case {
    int files;
    int32_t step;
  } table[] = {{202, 65536}, {203, 65192}, {1012, 12451}};
  for (const Case& c : table) {
    TempDir many;
    for (int k = 0; k < c.files; k++) write_file(many.path + std::to_string(k), "");
    current_path = many.path;
    scan_directory();
    EXPECT_EQ(entries.count, c.files + 2);
    EXPECT_EQ(vthumb_step(entries.count), c.step) << c.files;
  }
}

TEST_F(Scan, NamesBeyondTheCapacityAreLeftOut) {
  // With the two dot entries this makes ENTRY_CAPACITY + 10 names, so 10 do not fit, the number
  // the message must give.
  for (int k = 0; k < ENTRY_CAPACITY + 8; k++) write_file(dir.path + "f" + std::to_string(k), "");
  testing::internal::CaptureStdout();
  scan_directory();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(entries.count, ENTRY_CAPACITY);
  EXPECT_EQ(entries.file_count, ENTRY_CAPACITY - 2);
  EXPECT_NE(out.find("10 noms"), std::string::npos) << out;
}

TEST_F(Scan, NamesOfAnyBytes) {
  std::string every;
  // A file name can hold any byte except zero and the slash, which leaves 254 of them, one below
  // the usual limit of 255 that the second name reaches.
  for (int b = 1; b < 256; b++)
    if (b != '/') every += static_cast<char>(b);
  std::string longest(255, '\xE9');
  write_file(dir.path + every, "");
  write_file(dir.path + longest, "");
  scan_directory();
  ASSERT_GE(find(every), 2);
  ASSERT_GE(find(longest), 2);
  EXPECT_EQ(entries.name_length[find(every)], 254);
  EXPECT_EQ(entries.longest_file_name, 255);
  EXPECT_EQ(entries.file_count, 2);
}

TEST_F(Scan, FullPathsLongerThanAnyBufferStillDescribeTheirEntries) {
  std::string deep = dir.path;
  // Twenty levels of 201 characters add 4020 to the path. One more would pass the 4096 that Linux
  // allows for a path, and mkdir itself would fail.
  for (int level = 0; level < 20; level++) {
    deep += std::string(200, 'd') + "/";
    ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
  }
  write_file(deep + "leaf.txt", "abc");
  current_path = deep;
  scan_directory();
  int i = find("leaf.txt");
  ASSERT_GE(i, 2);
  EXPECT_EQ(entries.kind[i], kind_file);
  EXPECT_EQ(entries.size[i], 3u);
  EXPECT_EQ(entries.icon[i], icon_text);
}

TEST_F(Scan, AFolderThatCannotBeOpenedListsItselfAndItsParent) {
  write_file(dir.path + "a", "");
  scan_directory();
  ASSERT_EQ(entries.count, 3);
  current_path = dir.path + "missing/";
  leave_a_moved_view();
  const uint32_t listing_before = entries.listing;
  testing::internal::CaptureStdout();
  scan_directory();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "impossible d'ouvrir le dossier " + current_path + "\n");
  ASSERT_EQ(entries.count, 2);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(display_order[i], i);
    EXPECT_EQ(entries.name[i], i == 0 ? "." : "..");
    EXPECT_EQ(entries.name_length[i], i + 1);
    EXPECT_EQ(entries.kind[i], kind_folder);
    EXPECT_EQ(entries.icon[i], i == 0 ? icon_self : icon_parent);
    EXPECT_EQ(entries.size[i], 0u);
    EXPECT_STREQ(entries.date_text[i], "");
    EXPECT_EQ(entries.mark[i], MARK_NONE);
  }
  EXPECT_EQ(entries.file_count, 0);
  EXPECT_EQ(entries.folder_count, 0);
  EXPECT_EQ(entries.longest_file_name, 0);
  EXPECT_EQ(entries.total_size, 0u);
  expect_a_new_listing_and_the_view_untouched(listing_before);
  EXPECT_EQ(vthumb_step(entries.count), 65536);
  expect_the_view_follows_the_new_listing();
}

TEST(KindOfMode, FileTypeBits) {
  EXPECT_EQ(kind_of_mode(S_IFREG | 0644), kind_file);
  EXPECT_EQ(kind_of_mode(S_IFDIR | 0755), kind_folder);
  // Only the mode decides here, so a link is a link; in the scan, a link to a folder appears as a
  // folder.
  EXPECT_EQ(kind_of_mode(S_IFLNK | 0777), kind_link);
  EXPECT_EQ(kind_of_mode(S_IFCHR), kind_char_device);
  EXPECT_EQ(kind_of_mode(S_IFBLK), kind_block_device);
  EXPECT_EQ(kind_of_mode(S_IFIFO), kind_fifo);
  EXPECT_EQ(kind_of_mode(S_IFSOCK), kind_socket);
  EXPECT_EQ(kind_of_mode(0), kind_other);
  // 0xE000 holds the bits of both S_IFDIR (0x4000) and S_IFREG (0x8000) but is no type itself, so
  // the type field has to be compared as a whole, not bit by bit.
  EXPECT_EQ(kind_of_mode(0xE000), kind_other);
}

} // namespace
