// The new folder dialog on real folders, typed on the on-screen keyboard:
// its picture, the folders it makes, the names it refuses with their notice
// (empty, an existing folder, a name taken by a file, a folder shown that is
// gone or is a file), the notice's time, and a new try after a refusal.
#include "core/browsing.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "fileops/fileops.h"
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

#include <string>

namespace {

constexpr int B = BUTTON_B;

// Bars of the eight-line dialog: rows 144 and 156; their top rows hold no text.
bool second_choice_shown(int shot) { return at(shot, 160, 156) == rgb(0, 0, 0) && at(shot, 160, 144) != rgb(0, 0, 0); }

TEST(NewFolder, PictureLinesNameKeyboardAndFooter) {
  TempDir dir;
  const std::string card = start_in(dir);
  open_script();
  type_text("Ab");
  script_idle(1);
  script_snapshot();
  choose_first();
  EXPECT_EQ(new_folder_dialog(), 0);
  EXPECT_FALSE(exists(card + "Ab"));
  const std::string lines[] = {"New folder", "Create in", card, "Name:"};
  for (int k = 0; k < 4; k++) EXPECT_TRUE(text_at(0, lines[k], ROW_WHITE, centred(lines[k]), 74 + 12 * k)) << k;
  EXPECT_TRUE(text_at(0, "No", ROW_WHITE, centred("No"), 146));
  EXPECT_TRUE(text_at(0, "Yes", ROW_WHITE, centred("Yes"), 158));
  EXPECT_TRUE(text_at(0, "Ab", ROW_RED, 154, 122));  // red, centred on x 160
  EXPECT_TRUE(text_at(0, "b", ROW_WHITE, 157, 134)); // the selected cell, white
  const uint16_t black = rgb(0, 0, 0);
  for (int j = 0; j < 11; j++) EXPECT_EQ(at(0, 156, 133 + j), black) << j;
  // The strip is 306 wide: W = 310, X = 5, the title box from y 72.
  for (int j = 0; j < 11; j++) EXPECT_EQ(at(0, 4, 72 + j), black) << j;
  EXPECT_TRUE(row_is(0, 5, 71, 310, black));
  EXPECT_TRUE(row_is(0, 5, 144, 310, black)); // the first choice's bar
  EXPECT_FALSE(second_choice_shown(0));
  EXPECT_TRUE(text_at(0, "Add", ROW_WHITE, 122, 227));
  EXPECT_TRUE(no_notice_box(0));
}

TEST(NewFolder, TypedNamesBecomeFolders) {
  TempDir dir;
  const std::string card = start_in(dir);
  const std::string names[] = {";",
                               "Music",
                               "a.b c",
                               "   ",
                               "~{}-_+='",
                               std::string(50, 'z'),
                               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX"};
  for (const std::string& name : names) {
    open_script();
    type_text(name);
    choose_second();
    EXPECT_EQ(new_folder_dialog(), 1) << name;
    EXPECT_TRUE(is_folder(card + name)) << name;
  }
}

TEST(NewFolder, RefusedNamesShowTheirNoticeAndTheDialogStays) {
  TempDir dir;
  const std::string card = start_in(dir);
  struct Case {
    const char* what;
    const char* name;
    void (*setup)(const std::string& base); // picks the folder shown
    int notice;
    bool (*untouched)(const std::string& base);
  } table[] = {
      {"empty name", "", [](const std::string& base) { current_path = base; }, MSG_NAME_EMPTY,
       [](const std::string& base) { return !exists(base + "x"); }},
      {"dot", ".", [](const std::string& base) { current_path = base; }, MSG_FOLDER_EXISTS,
       [](const std::string&) { return true; }},
      {"dot dot", "..", [](const std::string& base) { current_path = base; }, MSG_FOLDER_EXISTS,
       [](const std::string&) { return true; }},
      {"existing folder", "d",
       [](const std::string& base) {
         make_dir(base + "d");
         write_file(base + "d/in", "kept");
         current_path = base;
       },
       MSG_FOLDER_EXISTS, [](const std::string& base) { return read_file(base + "d/in") == "kept"; }},
      {"name of a file", "f",
       [](const std::string& base) {
         write_file(base + "f", "kept");
         current_path = base;
       },
       MSG_NEW_FOLDER_FAILED, [](const std::string& base) { return read_file(base + "f") == "kept"; }},
      {"folder shown is gone", "x", [](const std::string& base) { current_path = base + "gone/"; },
       MSG_NEW_FOLDER_FAILED, [](const std::string& base) { return !exists(base + "gone"); }},
      {"folder shown is a file", "x",
       [](const std::string& base) {
         write_file(base + "plain", "kept");
         current_path = base + "plain/";
       },
       MSG_NEW_FOLDER_FAILED, [](const std::string& base) { return read_file(base + "plain") == "kept"; }},
  };
  int k = 0;
  for (const Case& c : table) {
    const std::string base = card + std::to_string(k++) + "/";
    make_dir(base);
    c.setup(base);
    open_script();
    type_text(c.name);
    choose_second();
    script_idle(1);
    script_snapshot();
    choose_first();
    EXPECT_EQ(new_folder_dialog(), 0) << c.what;
    EXPECT_TRUE(notice_shown(0, c.notice)) << c.what;
    EXPECT_TRUE(second_choice_shown(0)) << c.what;
    EXPECT_TRUE(c.untouched(base)) << c.what;
  }
}

TEST(NewFolder, ANoticeShowsForThreeSecondsWhileTheKeyboardGoesOn) {
  TempDir dir;
  const std::string card = start_in(dir);
  open_script();
  choose_second(); // nothing typed
  script_idle(1);
  script_snapshot(); // 0
  script_advance_ms(2500);
  script_idle(2);
  script_snapshot(); // 1
  script_advance_ms(600);
  script_idle(2);
  script_snapshot(); // 2
  type_text("n");
  script_tap(settings.button_validate); // still on the second choice
  EXPECT_EQ(new_folder_dialog(), 1);
  EXPECT_TRUE(notice_shown(0, MSG_NAME_EMPTY));
  EXPECT_TRUE(notice_shown(1, MSG_NAME_EMPTY));
  EXPECT_TRUE(no_notice_box(2));
  // Where the box of its 18 characters was, x 103 to 216: nothing of it.
  EXPECT_FALSE(row_is(2, 103, 113, 114, rgb(255, 255, 255)));
  EXPECT_FALSE(row_is(2, 103, 114, 114, rgb(0, 0, 0)));
  EXPECT_TRUE(is_folder(card + "n"));
}

TEST(NewFolder, AfterARefusalAnotherNameSucceeds) {
  TempDir dir;
  const std::string card = start_in(dir);
  write_file(card + "f", "kept");
  open_script();
  const int start = type_text("f");
  choose_second();
  script_tap(settings.button_select_file); // removes the "f"
  type_text("g", start);
  script_tap(settings.button_validate);
  EXPECT_EQ(new_folder_dialog(), 1);
  EXPECT_TRUE(is_folder(card + "g"));
  EXPECT_EQ(read_file(card + "f"), "kept");
  EXPECT_FALSE(exists(card + "fg"));
}

} // namespace
