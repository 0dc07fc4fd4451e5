// The delete dialog on real folders: its lines and choice bar, files and
// empty folders removed once confirmed, refusals with their notice (a
// non-empty folder, an entry that vanished), the notice's time, links taken
// as what they point at, and entries of other kinds left alone.
#include "core/settings_record.h"
#include "fileops/fileops.h"
#include "model/entries.h"
#include "platform/script.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "support/dialog_driver.h"
#include "support/fixture.h"
#include "support/screen_check.h"
#include "ui/draw.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Each test queues its input, idle frames and pictures first, then calls delete_dialog, which
// plays them back; pictures are checked afterwards by number, from 0 in the order taken. A test
// starts with start_in, whose path prefixes the names it creates, and calls scan_directory once
// those exist, because entry() searches the scanned list and not the disk. The return value, 1 for
// a deletion and 0 when the first choice ends the dialog, is then compared with what is left on
// disk.
constexpr int B = BUTTON_B;

// Bars of the six-line dialog: rows 132 and 144; their top rows hold no text.
bool second_choice_shown(int shot) { return at(shot, 160, 144) == rgb(0, 0, 0) && at(shot, 160, 132) != rgb(0, 0, 0); }

// Gives the index from the last scan, so an entry removed from disk since then is still found; the
// vanished cases rely on this.
int32_t entry(const std::string& name) {
  for (int32_t i = 0; i < entries.count; i++)
    if (entries.name[i] == name) return i;
  // ADD_FAILURE records the failure and carries on, whereas FAIL returns without a value and would
  // not compile in a function returning int32_t.
  ADD_FAILURE() << name << " is not listed";
  return 0;
}

TEST(Delete, ConfirmedFilesAndEmptyFoldersGo) {
  TempDir dir;
  const std::string card = start_in(dir);
  struct Case {
    const char* name;
    bool folder, second;
  } table[] = {
      {"kept.txt", false, false}, {"gone.txt", false, true}, {"kept dir", true, false}, {"gone dir", true, true}};
  for (const Case& c : table) {
    if (c.folder) make_dir(card + c.name);
    else write_file(card + c.name, "bytes");
    scan_directory();
    // Starting from an empty script also makes this case's first picture number 0 again.
    script_clear();
    script_idle(1);
    script_snapshot();
    if (c.second) choose_second();
    else choose_first();
    EXPECT_EQ(delete_dialog(entry(c.name)), c.second ? 1 : 0) << c.name;
    EXPECT_EQ(exists(card + c.name), !c.second) << c.name;
    const std::string lines[] = {"Delete", c.name, "in folder", card, "No", "Yes"};
    // The six lines start at y 86, 12 rows apart: "No" (k = 4) falls at 134 and "Yes" (k = 5) at
    // 146, two rows below the tops of their bars.
    for (int k = 0; k < 6; k++)
      EXPECT_TRUE(text_at(0, lines[k], ROW_WHITE, centred(lines[k]), 86 + 12 * k)) << c.name << k;
    // The picture was taken before any press, so this shows that the dialog opens on "No".
    EXPECT_TRUE(at(0, 160, 132) == rgb(0, 0, 0) && at(0, 160, 144) != rgb(0, 0, 0)) << c.name;
  }
}

TEST(Delete, RefusalsShowTheirNoticeAndTheDialogStays) {
  TempDir dir;
  const std::string card = start_in(dir);
  struct Case {
    const char* name;
    bool folder, filled, vanished;
    int notice;
  } table[] = {
      {"full", true, true, false, MSG_DELETE_FOLDER_FAILED},
      {"vanished file", false, false, true, MSG_DELETE_FILE_FAILED},
      {"vanished folder", true, false, true, MSG_DELETE_FOLDER_FAILED},
  };
  for (const Case& c : table) {
    const std::string path = card + c.name;
    if (c.folder) make_dir(path);
    else write_file(path, "x");
    if (c.filled) {
      make_dir(path + "/deeper");
      write_file(path + "/deeper/inner", "kept");
    }
    scan_directory();
    // Removed after the scan, so the list still offers an entry that the disk no longer has.
    if (c.vanished) remove_tree(path);
    script_clear();
    choose_second();
    script_idle(1);
    script_snapshot();
    script_tap(B); // confirming again fails again
    script_idle(1);
    script_snapshot();
    // A refusal leaves the dialog open, so the script has to end on the first choice for the call
    // to return 0.
    choose_first();
    EXPECT_EQ(delete_dialog(entry(c.name)), 0) << c.name;
    for (int shot = 0; shot < 2; shot++) {
      EXPECT_TRUE(notice_shown(shot, c.notice)) << c.name << shot;
      EXPECT_TRUE(second_choice_shown(shot)) << c.name << shot;
    }
    if (c.filled) {
      EXPECT_EQ(read_file(path + "/deeper/inner"), "kept");
    }
    EXPECT_EQ(exists(path), !c.vanished) << c.name;
  }
}

TEST(Delete, ANoticeShowsForThreeSeconds) {
  TempDir dir;
  const std::string card = start_in(dir);
  make_dir(card + "full");
  write_file(card + "full/inner", "");
  scan_directory();
  script_idle(1);
  script_snapshot(); // 0: before the failure
  choose_second();
  script_idle(1);
  script_snapshot(); // 1
  script_advance_ms(2500);
  script_idle(2);
  script_snapshot(); // 2
  // 2500 + 600 = 3100 ms since the failure, just past the three seconds; picture 2, at 2500 ms,
  // still falls within them.
  script_advance_ms(600);
  script_idle(2);
  script_snapshot(); // 3
  choose_first();
  EXPECT_EQ(delete_dialog(entry("full")), 0);
  EXPECT_TRUE(no_notice_box(0));
  EXPECT_TRUE(notice_shown(1, MSG_DELETE_FOLDER_FAILED));
  EXPECT_TRUE(notice_shown(2, MSG_DELETE_FOLDER_FAILED));
  EXPECT_TRUE(no_notice_box(3));
  // Where the box of its 45 characters was, x 22 to 297: nothing of it.
  EXPECT_FALSE(row_is(3, 22, 113, 276, rgb(255, 255, 255)));
  // The width 276 counts both end columns: 297 - 22 + 1.
  EXPECT_FALSE(row_is(3, 22, 114, 276, rgb(0, 0, 0)));
  EXPECT_TRUE(second_choice_shown(3));
}

TEST(Delete, ConfirmingAgainRetries) {
  TempDir dir;
  const std::string card = start_in(dir);
  write_file(card + "f", "x");
  scan_directory();
  // The list was scanned with "f" in it, so the first confirmation fails on a missing file.
  unlink((card + "f").c_str());
  choose_second();
  script_idle(1);
  script_snapshot();
  // This is queued like the presses: the file is written while the dialog is open, between the
  // failed confirmation and the next one.
  script_save_png(card + "f"); // the file is back
  script_tap(B);
  EXPECT_EQ(delete_dialog(entry("f")), 1);
  EXPECT_TRUE(notice_shown(0, MSG_DELETE_FILE_FAILED));
  EXPECT_FALSE(exists(card + "f"));
}

TEST(Delete, LinksGoAsWhatTheyPointAtOtherKindsStay) {
  TempDir dir;
  const std::string card = start_in(dir);
  write_file(card + "target", "kept");
  make_dir(card + "folder");
  ASSERT_EQ(symlink("target", (card + "to file").c_str()), 0);
  ASSERT_EQ(symlink("folder", (card + "to folder").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (card + "broken").c_str()), 0);
  ASSERT_EQ(mkfifo((card + "pipe").c_str(), 0600), 0);
  scan_directory();
  struct Case {
    const char* name;
    int result;
    int notice; // 0: none
  } table[] = {
      {"to file", 1, 0},                          // listed as a file: the link goes, not its target
      {"to folder", 0, MSG_DELETE_FOLDER_FAILED}, // listed as a folder: no folder to remove
      {"broken", 0, 0},                           // neither: nothing happens
      {"pipe", 0, 0},
  };
  for (const Case& c : table) {
    script_clear();
    choose_second();
    // A successful deletion closes the dialog by itself, so the picture and the way out are queued
    // just for the cases that stay open.
    if (c.result == 0) {
      script_idle(1);
      script_snapshot();
      choose_first();
    }
    EXPECT_EQ(delete_dialog(entry(c.name)), c.result) << c.name;
    // The broken link is expected to exist here, so the check has to see the link itself and not
    // what it leads to.
    EXPECT_EQ(exists(card + c.name), c.result == 0) << c.name;
    if (c.result == 0) {
      EXPECT_TRUE(c.notice ? notice_shown(0, c.notice) : no_notice_box(0)) << c.name;
      EXPECT_TRUE(second_choice_shown(0)) << c.name;
    }
  }
  EXPECT_EQ(read_file(card + "target"), "kept");
  EXPECT_TRUE(exists(card + "folder"));
}

} // namespace
