// The on-screen keyboard of the name dialogs, driven one scripted event per
// frame: the character sequence and its wrap, the selected cell, held
// arrows, the name's capacity and centring, the strip's colours, the footer,
// and the press that opened the dialog.
#include "core/browsing.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "model/entries.h"
#include "platform/script.h"
#include "skins/skin.h"
#include "support/dialog_driver.h"
#include "support/fixture.h"
#include "support/screen_check.h"
#include "ui/draw.h"
#include "ui/keyboard.h"

#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

namespace {

constexpr int A = BUTTON_A, B = BUTTON_B, Y = BUTTON_Y, X = BUTTON_X;
// Layout of the test dialog: eight lines, T = 72.
constexpr int NAME_Y = 122, STRIP_Y = 134;

// Whether the strip shows its cells from start: the selected cell white, '*'
// grey, the others green.
bool strip_shows(int shot, int start) {
  const std::string seq = cells();
  for (int j = 0; j < STRIP_CELLS; j++) {
    const char c = seq[(start + j) % KEYBOARD_CELLS];
    const int row = j == SELECTED_CELL ? ROW_WHITE : c == '*' ? ROW_GREY : ROW_GREEN;
    if (!text_at(shot, std::string(1, c), row, 7 + 6 * j, STRIP_Y)) return false;
  }
  return true;
}

struct Outcome {
  KeyboardResult result;
  std::string text;
};

// Runs a keyboard dialog of eight lines (name on line 4) over the queued
// script until a choice is confirmed.
Outcome run_keyboard() {
  static const char* const lines[] = {"Title", "one", "two", "three", "", nullptr, "No", "Yes"};
  Dialog d;
  Keyboard k;
  keyboard_dialog_open(&d, &k, lines, 8, 4);
  KeyboardResult r;
  do r = keyboard_dialog_frame(&d, &k);
  while (r == KEYBOARD_GOES_ON);
  return {r, keyboard_text(&k)};
}

void taps(int button, int count) {
  for (int k = 0; k < count; k++) script_tap(button);
}

TEST(Keyboard, ArrowsMoveTheStripWithWrapUnderTheSelectedCell) {
  TempDir dir;
  start_in(dir);
  struct Case {
    int rights, lefts;
    int start;         // strip start afterwards
    const char* typed; // what an insert then adds
  } table[] = {
      {0, 0, 0, ""}, // the colon, not allowed in names
      {1, 0, 1, ";"},   {0, 1, 93, "9"},  {2, 0, 2, ""},    {3, 0, 3, "="},   {94, 0, 0, ""},
      {95, 0, 1, ";"},  {0, 94, 0, ""},   {0, 95, 93, "9"}, {68, 0, 68, "~"}, {69, 0, 69, " "},
      {0, 25, 69, " "}, {0, 26, 68, "~"}, {0, 19, 75, "'"}, {0, 20, 74, "%"}, {3, 3, 0, ""},
  };
  for (const Case& c : table) {
    open_script();
    taps(BUTTON_RIGHT, c.rights);
    taps(BUTTON_LEFT, c.lefts);
    script_idle(1);
    script_snapshot();
    script_tap(X);
    choose_second();
    Outcome o = run_keyboard();
    EXPECT_EQ(o.result, KEYBOARD_SECOND_CHOICE);
    EXPECT_EQ(o.text, c.typed) << c.rights << " " << c.lefts;
    EXPECT_TRUE(strip_shows(0, c.start)) << c.rights << " " << c.lefts;
  }
}

TEST(Keyboard, EveryAllowedCharacterComesInSequenceOrder) {
  TempDir dir;
  start_in(dir);
  const std::string seq = cells();
  for (int arrow : {BUTTON_RIGHT, BUTTON_LEFT}) {
    open_script();
    std::string expected;
    for (int step = 0; step < KEYBOARD_CELLS; step++) {
      const char c = seq[((arrow == BUTTON_RIGHT ? SELECTED_CELL + step : SELECTED_CELL - step) + KEYBOARD_CELLS) %
                         KEYBOARD_CELLS];
      if (c != '*' && expected.size() < static_cast<size_t>(NAME_CAPACITY)) expected += c;
      script_tap(X);
      script_tap(arrow);
    }
    choose_second();
    Outcome o = run_keyboard();
    EXPECT_EQ(o.text, expected) << arrow;
    EXPECT_EQ(o.text.find('&'), std::string::npos);
  }
}

TEST(Keyboard, HeldArrowRepeatsOnceTheDelayHasPassed) {
  TempDir dir;
  start_in(dir);
  struct Case {
    int delay, arrow, held_frames, start;
  } table[] = {
      {10, BUTTON_RIGHT, 15, 5}, {10, BUTTON_RIGHT, 11, 1}, {10, BUTTON_RIGHT, 12, 2},
      {3, BUTTON_RIGHT, 20, 17}, {10, BUTTON_LEFT, 13, 91}, {1, BUTTON_LEFT, 100, 89},
  };
  for (const Case& c : table) {
    settings.repetition_delay = static_cast<uint8_t>(c.delay);
    open_script();
    script_press(c.arrow);
    script_idle(c.held_frames - 1);
    script_release(c.arrow);
    script_idle(1);
    script_snapshot();
    choose_second();
    run_keyboard();
    EXPECT_TRUE(strip_shows(0, c.start)) << c.delay << " " << c.held_frames;
  }
}

TEST(Keyboard, InsertDeleteAndChoicesActOncePerPress) {
  TempDir dir;
  start_in(dir);
  settings.repetition_delay = 2;
  open_script();
  script_tap(BUTTON_RIGHT);
  script_tap(X, 30);
  taps(X, 2);
  script_tap(Y, 30);
  script_tap(BUTTON_DOWN, 30);
  script_tap(BUTTON_UP, 30);
  script_tap(BUTTON_DOWN);
  script_press(B);
  script_idle(30);
  Outcome o = run_keyboard();
  EXPECT_EQ(o.result, KEYBOARD_SECOND_CHOICE);
  EXPECT_EQ(o.text, ";;");
  EXPECT_EQ(script_pending(), 1); // returned on the press of B
}

TEST(Keyboard, NameHoldsFiftyCharactersCentredInRed) {
  TempDir dir;
  start_in(dir);
  struct Case {
    int inserts, deletes;
    int length; // of the name afterwards, drawn from x = 160 - 3 x length
  } table[] = {{1, 0, 1}, {3, 0, 3}, {50, 0, 50}, {51, 0, 50}, {55, 2, 48}, {2, 3, 0}, {0, 1, 0}};
  for (const Case& c : table) {
    open_script();
    taps(BUTTON_RIGHT, 3); // '='
    taps(X, c.inserts);
    taps(Y, c.deletes);
    script_idle(1);
    script_snapshot();
    if (c.length == 0) script_tap(X); // typing still works after deleting everything
    choose_second();
    Outcome o = run_keyboard();
    EXPECT_EQ(o.text, std::string(c.length == 0 ? 1 : c.length, '=')) << c.inserts << " " << c.deletes;
    const int x = 160 - 3 * c.length;
    if (c.length > 0) {
      EXPECT_TRUE(text_at(0, std::string(c.length, '='), ROW_RED, x, NAME_Y)) << c.inserts;
      EXPECT_TRUE(text_at(0, " ", ROW_RED, x - 6, NAME_Y)) << c.inserts;
      EXPECT_TRUE(text_at(0, " ", ROW_RED, x + 6 * c.length, NAME_Y)) << c.inserts;
    } else {
      EXPECT_TRUE(text_at(0, " ", ROW_RED, 157, NAME_Y)) << c.inserts;
    }
  }
}

TEST(Keyboard, SelectedCellStripColoursAndFooterFollowTheButtonSettings) {
  TempDir dir;
  start_in(dir);
  struct Case {
    int insert, remove, validate;
  } table[] = {{X, Y, B}, {A, B, Y}, {Y, X, A}};
  for (const Case& c : table) {
    settings.button_change_tool = static_cast<Button>(c.insert);
    settings.button_select_file = static_cast<Button>(c.remove);
    settings.button_validate = static_cast<Button>(c.validate);
    open_script();
    script_snapshot();
    script_tap(BUTTON_RIGHT);
    taps(c.insert, 3);
    script_tap(c.remove);
    script_tap(BUTTON_DOWN);
    script_press(c.validate);
    Outcome o = run_keyboard();
    EXPECT_EQ(o.result, KEYBOARD_SECOND_CHOICE);
    EXPECT_EQ(o.text, ";;") << c.insert;

    const uint16_t black = rgb(0, 0, 0);
    EXPECT_TRUE(strip_shows(0, 0));
    // The black cell behind the selected character, 7 x 11 at (156, 133).
    for (int j = 0; j < 11; j++) EXPECT_EQ(at(0, 156, 133 + j), black) << j;
    for (int i = 0; i < 7; i++) {
      EXPECT_EQ(at(0, 156 + i, 133), black) << i;
      EXPECT_EQ(at(0, 156 + i, 143), black) << i;
    }
    EXPECT_NE(at(0, 155, 138), black);
    EXPECT_NE(at(0, 163, 138), black);
    // Footer: "Add", "Del", "OK" make it 112 wide from x 104.
    for (int j = 0; j < 12; j++) {
      EXPECT_EQ(at(0, 103, 225 + j), black);
      EXPECT_EQ(at(0, 216, 225 + j), black);
    }
    EXPECT_EQ(at(0, 104, 230), surface_pixel(skin.panel_tile, 104, 230));
    EXPECT_TRUE(picture_at(0, skin.button_glyphs, button_glyph_x(c.insert), 0, 10, 10, 106, 226)) << c.insert;
    EXPECT_TRUE(text_at(0, "Add", ROW_WHITE, 122, 227));
    EXPECT_TRUE(picture_at(0, skin.button_glyphs, button_glyph_x(c.remove), 0, 10, 10, 146, 226)) << c.remove;
    EXPECT_TRUE(text_at(0, "Del", ROW_WHITE, 162, 227));
    EXPECT_TRUE(picture_at(0, skin.button_glyphs, button_glyph_x(c.validate), 0, 10, 10, 186, 226)) << c.validate;
    EXPECT_TRUE(text_at(0, "OK", ROW_WHITE, 202, 227));
  }
}

TEST(Keyboard, ThePressThatOpenedTheDialogDoesNothingUntilReleased) {
  // The browser's use-tool button is also the validate button: the new
  // folder dialog opens while it is still held.
  TempDir dir;
  std::string card = start_in(dir);
  tool_state.tool = TOOL_NEW_FOLDER;
  script_press(settings.button_use_tool);
  script_idle(40);
  script_release(settings.button_use_tool);
  script_tap(BUTTON_RIGHT);
  script_tap(settings.button_change_tool);
  choose_second();
  run_frames(2);
  struct stat st;
  ASSERT_EQ(stat((card + ";").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

} // namespace
