// The rename dialog on real folders, typed on the on-screen keyboard: files
// and folders renamed, names refused with their notice, the overwrite
// confirmation for a taken name, renames the file system refuses, and the
// dialog's own picture back after the confirmation.
#include "core/browsing.h"
#include "core/frame.h"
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
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

namespace {

// Each test makes a folder on disk, points current_path at it, queues the typed name and the
// button presses in the script, and then runs rename_dialog, which takes its input from there. The
// whole script has to be queued before that call. Pictures taken by script_snapshot are checked
// after the return, together with the result (1 renamed, 0 not) and the files on disk. The entry
// is found through a scan, because the dialog takes a table index and not a name.
constexpr int B = BUTTON_B;

// Bars of the nine-line dialog: rows 150 and 162; their top rows hold no text.
bool second_choice_shown(int shot) { return at(shot, 160, 162) == rgb(0, 0, 0) && at(shot, 160, 150) != rgb(0, 0, 0); }

// The folder is scanned anew, so the index fits the files the test has just made. The -1 for an
// unlisted name differs from both results the tests expect, so the caller's own check fails too.
int rename_entry(const std::string& name) {
  scan_directory();
  for (int32_t i = 0; i < entries.count; i++)
    if (entries.name[i] == name) return rename_dialog(i);
  ADD_FAILURE() << name << " is not listed";
  return -1;
}

// lstat does not follow links, so a link to a file is not regular here. A missing path gives false
// as well.
bool is_regular(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST(Rename, FilesAndFoldersTakeTheTypedName) {
  TempDir dir;
  const std::string card = start_in(dir);
  struct Case {
    const char* what;
    bool folder;
    const char* to;
  } table[] = {
      {"file", false, "g"},
      {"file, letter case only", false, "F"},
      {"folder with its content", true, "e x"},
      {"longest name", false, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX"},
  };
  // Numbered folders keep the cases apart: a file left by one case cannot make a name taken in the
  // next.
  int k = 0;
  for (const Case& c : table) {
    const std::string base = card + std::to_string(k++) + "/";
    make_dir(base);
    if (c.folder) {
      make_dir(base + "f");
      make_dir(base + "f/deep");
      write_file(base + "f/deep/in", "content");
    } else {
      write_file(base + "f", "content");
    }
    current_path = base;
    open_script();
    type_text(c.to);
    choose_second();
    EXPECT_EQ(rename_entry("f"), 1) << c.what;
    // The case that only turns f into F needs a file system that tells letter case apart;
    // elsewhere f would still be found.
    EXPECT_FALSE(exists(base + "f")) << c.what;
    // For the folder this reads 2/e x/deep/in, which shows that the whole tree moved with it.
    EXPECT_EQ(read_file(base + c.to + (c.folder ? "/deep/in" : "")), "content") << c.what;
  }
}

TEST(Rename, RefusedRenamesShowTheirNoticeAndTheDialogStays) {
  TempDir dir;
  const std::string card = start_in(dir);
  struct Case {
    const char* what;
    const char* to;
    void (*setup)(const std::string& base); // "f" is made (a file) before, then listed
    bool vanish;                            // "f" goes before the dialog opens
    bool asks_overwrite;
    int notice;
  } table[] = {
      {"empty name", "", [](const std::string&) {}, false, false, MSG_NAME_EMPTY},
      {"same name", "f", [](const std::string&) {}, false, false, MSG_NAME_UNCHANGED},
      {"the entry vanished", "g", [](const std::string&) {}, true, false, MSG_RENAME_FAILED},
      {"file onto a non-empty folder", "d",
       [](const std::string& base) {
         make_dir(base + "d");
         write_file(base + "d/in", "kept");
       },
       false, true, MSG_RENAME_FAILED},
      {"file onto an empty folder", "d", [](const std::string& base) { make_dir(base + "d"); }, false, true,
       MSG_RENAME_FAILED},
  };
  int k = 0;
  for (const Case& c : table) {
    const std::string base = card + std::to_string(k++) + "/";
    make_dir(base);
    write_file(base + "f", "mine");
    c.setup(base);
    current_path = base;
    scan_directory();
    if (c.vanish) unlink((base + "f").c_str());
    open_script();
    type_text(c.to);
    choose_second();
    if (c.asks_overwrite) choose_second();
    script_idle(1);
    script_snapshot();
    choose_first();
    int32_t e = -1;
    for (int32_t i = 0; i < entries.count; i++)
      if (entries.name[i] == "f") e = i;
    ASSERT_GE(e, 0) << c.what;
    EXPECT_EQ(rename_dialog(e), 0) << c.what;
    EXPECT_TRUE(notice_shown(0, c.notice)) << c.what;
    EXPECT_TRUE(second_choice_shown(0)) << c.what;
    EXPECT_EQ(exists(base + "f"), !c.vanish) << c.what;
    if (!c.vanish) {
      EXPECT_EQ(read_file(base + "f"), "mine") << c.what;
    }
    if (c.asks_overwrite) {
      EXPECT_FALSE(is_regular(base + "d")) << c.what;
    }
  }
}

TEST(Rename, AFolderOntoANonEmptyFolderFails) {
  TempDir dir;
  const std::string card = start_in(dir);
  make_dir(card + "a");
  write_file(card + "a/mine", "1");
  make_dir(card + "b");
  write_file(card + "b/theirs", "2");
  current_path = card;
  open_script();
  type_text("b");
  choose_second();
  choose_second(); // replace it
  script_idle(1);
  script_snapshot();
  choose_first();
  EXPECT_EQ(rename_entry("a"), 0);
  EXPECT_TRUE(notice_shown(0, MSG_RENAME_FAILED));
  // Each folder still holds its own file: the failed rename neither merged the two nor emptied the
  // target.
  EXPECT_EQ(read_file(card + "a/mine"), "1");
  EXPECT_EQ(read_file(card + "b/theirs"), "2");
}

TEST(Rename, ATakenNameIsReplacedOnlyAfterConfirmation) {
  TempDir dir;
  const std::string card = start_in(dir);
  enum Taken {
    FILE_THERE,
    BROKEN_LINK,
    EMPTY_FOLDER
  };
  struct Case {
    const char* what;
    bool folder; // the entry renamed is a folder
    Taken taken;
    bool accept;
  } table[] = {
      {"file kept", false, FILE_THERE, false},
      {"file replaced", false, FILE_THERE, true},
      {"link kept", false, BROKEN_LINK, false},
      {"link replaced", false, BROKEN_LINK, true},
      {"empty folder replaced by a folder", true, EMPTY_FOLDER, true},
  };
  int k = 0;
  for (const Case& c : table) {
    const std::string base = card + std::to_string(k++) + "/";
    make_dir(base);
    if (c.folder) {
      make_dir(base + "f");
      write_file(base + "f/in", "new");
    } else {
      write_file(base + "f", "new");
    }
    if (c.taken == FILE_THERE) write_file(base + "g", "old");
    if (c.taken == BROKEN_LINK) {
      ASSERT_EQ(symlink("nowhere", (base + "g").c_str()), 0);
    }
    if (c.taken == EMPTY_FOLDER) make_dir(base + "g");
    current_path = base;
    open_script();
    type_text("g");
    choose_second();
    script_idle(1);
    script_snapshot(); // the overwrite confirmation
    if (c.accept) choose_second();
    else script_tap(B);
    EXPECT_EQ(rename_entry("f"), c.accept ? 1 : 0) << c.what;
    EXPECT_EQ(script_pending(), 1) << c.what; // only the last release is left
    EXPECT_TRUE(text_at(0, "Replace", ROW_WHITE, centred("Replace"), 80)) << c.what;
    EXPECT_TRUE(text_at(0, "g", ROW_WHITE, 157, 92)) << c.what;
    EXPECT_EQ(exists(base + "f"), !c.accept) << c.what;
    if (c.accept) {
      EXPECT_EQ(read_file(base + (c.folder ? "g/in" : "g")), "new") << c.what;
    } else if (c.taken == FILE_THERE) {
      EXPECT_EQ(read_file(base + "g"), "old") << c.what;
    } else {
      char target[16] = {};
      EXPECT_EQ(readlink((base + "g").c_str(), target, sizeof target - 1), 7) << c.what;
    }
  }
}

// Two links of one file whose names differ in letter case alone, as a file
// system that keeps letter case may hold: the entry of the other name is
// another entry of the listing, so the overwrite question comes, as for
// any taken name, and no name of the program's own is left behind.
TEST(Rename, ALetterCaseRenameOntoAnotherLinkOfTheFileAsks) {
  TempDir dir;
  const std::string card = start_in(dir);
  struct Case {
    const char* what;
    bool accept;
  } table[] = {{"kept", false}, {"replaced", true}};
  int k = 0;
  for (const Case& c : table) {
    const std::string base = card + std::to_string(k++) + "/";
    make_dir(base);
    write_file(base + "a", "bytes");
    ASSERT_EQ(link((base + "a").c_str(), (base + "A").c_str()), 0);
    current_path = base;
    open_script();
    type_text("A");
    choose_second();
    script_idle(1);
    script_snapshot(); // the overwrite confirmation
    if (c.accept) choose_second();
    else script_tap(B);
    EXPECT_EQ(rename_entry("a"), c.accept ? 1 : 0) << c.what;
    EXPECT_TRUE(text_at(0, "Replace", ROW_WHITE, centred("Replace"), 80)) << c.what;
    // A rename onto another link of the same file changes nothing.
    EXPECT_EQ(names_in(base), (std::set<std::string>{"A", "a"})) << c.what;
    EXPECT_EQ(read_file(base + "A"), "bytes") << c.what;
  }
}

TEST(Rename, TheDialogShowsItsOwnPictureAgainAfterTheConfirmation) {
  TempDir dir;
  const std::string card = start_in(dir);
  write_file(card + "f", "mine");
  make_dir(card + "d");
  write_file(card + "d/in", "kept");
  current_path = card;
  open_script();
  type_text("d");
  choose_second();
  choose_second(); // replace it: the rename then fails
  script_idle(1);
  script_snapshot();
  choose_first();
  EXPECT_EQ(rename_entry("f"), 0);
  EXPECT_TRUE(notice_shown(0, MSG_RENAME_FAILED));
  // Nine lines, T = 66; the strip makes W = 310, X = 5.
  // Line 4 ("New name:") lies under the notice.
  const std::string lines[] = {"Rename", "f", "in folder", card};
  for (int k = 0; k < 4; k++) EXPECT_TRUE(text_at(0, lines[k], ROW_WHITE, centred(lines[k]), 68 + 12 * k)) << k;
  EXPECT_TRUE(text_at(0, "No", ROW_WHITE, centred("No"), 152));
  EXPECT_TRUE(text_at(0, "Yes", ROW_WHITE, centred("Yes"), 164));
  EXPECT_TRUE(text_at(0, "d", ROW_RED, 157, 128));   // the typed name, red
  EXPECT_TRUE(text_at(0, "d", ROW_WHITE, 157, 140)); // the selected cell, white
  const uint16_t black = rgb(0, 0, 0);
  for (int j = 0; j < 11; j++) EXPECT_EQ(at(0, 156, 139 + j), black) << j;
  EXPECT_TRUE(second_choice_shown(0));
  // With T = 66 this is the row just above the dialog, over its full width.
  EXPECT_TRUE(row_is(0, 5, 65, 310, black));
  // Where the confirmation had its title box the rename dialog has its body.
  EXPECT_EQ(at(0, 100, 85), surface_pixel(skin.panel_tile, 100, 85));
  // If both tiles had the same colour at this point, the check above would pass for the wrong
  // picture too; this one makes the test fail then.
  EXPECT_NE(at(0, 100, 85), surface_pixel(skin.header_tile, 100, 85));
  // The keyboard footer, not the one-hint footer.
  EXPECT_TRUE(text_at(0, "Add", ROW_WHITE, 122, 227));
  EXPECT_TRUE(text_at(0, "Del", ROW_WHITE, 162, 227));
  EXPECT_TRUE(text_at(0, "OK", ROW_WHITE, 202, 227));
  EXPECT_FALSE(text_at(0, "Confirm", ROW_WHITE, 147, 227));
}

} // namespace
