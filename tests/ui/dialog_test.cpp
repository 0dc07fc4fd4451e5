// The modal dialogs driven by scripted buttons: which choice each button
// sequence confirms, the picture of a dialog (boxes, choice bar, lines,
// footer) and the quit confirmation reached from the browser.
#include "app/program.h"
#include "core/settings_record.h"
#include "platform/script.h"
#include "skins/skin.h"
#include "support/fixture.h"
#include "support/screen_check.h"
#include "ui/dialog.h"
#include "ui/draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int A = BUTTON_A, B = BUTTON_B, Y = BUTTON_Y, X = BUTTON_X;

// Queues the buttons: each pressed and released, with an empty poll (the end
// of a frame) after each unless all share one frame. A value of
// RELEASE_ONLY + b is a release of b without its press.
constexpr int RELEASE_ONLY = 100;
void queue(const std::vector<int>& buttons, bool one_frame) {
  for (int b : buttons) {
    if (b >= RELEASE_ONLY) {
      script_release(b - RELEASE_ONLY);
    } else {
      script_press(b);
      script_release(b);
    }
    if (!one_frame) script_idle(1);
  }
}

TEST(ToolDialogs, ButtonSequencesConfirmTheHighlightedChoice) {
  TempDir dir;
  start_in(dir);
  struct Case {
    const char* what;
    bool quit;               // the quit confirmation (START confirms), else the overwrite one
    std::vector<int> before; // buttons before the confirm button
    bool one_frame;
    int choice; // confirmed choice: 0 first, 1 second
  } table[] = {
      {"confirm at once", false, {}, false, 0},
      {"DOWN then validate queued in one frame", false, {BUTTON_DOWN}, true, 1},
      {"DOWN, UP", false, {BUTTON_DOWN, BUTTON_UP}, false, 0},
      {"DOWN twice stays on the second choice", false, {BUTTON_DOWN, BUTTON_DOWN}, true, 1},
      {"UP on the first choice stays there", false, {BUTTON_UP}, false, 0},
      {"diagonals move nothing", false, {BUTTON_DOWN_LEFT, BUTTON_DOWN_RIGHT}, false, 0},
      {"diagonals move nothing back", false, {BUTTON_DOWN, BUTTON_UP_LEFT, BUTTON_UP_RIGHT}, true, 1},
      {"START does not confirm", false, {BUTTON_START, BUTTON_DOWN}, false, 1},
      {"other buttons do not confirm",
       false,
       {A, X, Y, BUTTON_L, BUTTON_R, BUTTON_SELECT, BUTTON_CLICK, BUTTON_DOWN},
       true,
       1},
      {"a release of DOWN is no press", false, {RELEASE_ONLY + BUTTON_DOWN}, false, 0},
      {"START at once", true, {}, false, 0},
      {"validate does not confirm", true, {B, BUTTON_DOWN}, false, 1},
      {"DOWN then START in one frame", true, {BUTTON_DOWN}, true, 1},
      {"DOWN, UP", true, {BUTTON_DOWN, BUTTON_UP}, false, 0},
      {"UP on the first choice stays there", true, {BUTTON_UP}, true, 0},
  };
  for (const Case& c : table) {
    script_clear();
    queue(c.before, c.one_frame);
    const int confirm = c.quit ? BUTTON_START : B;
    script_press(confirm);
    script_release(confirm);
    if (c.quit) {
      EXPECT_EQ(confirm_quit(), c.choice == 0 ? 1 : 0) << c.what;
    } else {
      EXPECT_EQ(confirm_overwrite("/card/docs/a.txt", "a.txt"), c.choice) << c.what;
    }
    // It returned on the confirm press itself: only its release is left.
    EXPECT_EQ(script_pending(), 1) << c.what;
  }
}

// The overwrite confirmation for "/a/bb/ccc/file.bin": seven lines, the
// widest "which already exists?" (126 pixels), so W = 130, X = 95, T = 78.
constexpr int OW_X = 95, OW_W = 130, OW_T = 78;

TEST(ToolDialogs, ChoiceBarFollowsTheHighlightFromTheNextFrameOn) {
  TempDir dir;
  start_in(dir);
  script_snapshot(); // 0: the first frame
  script_press(BUTTON_DOWN);
  script_snapshot(); // 1: same frame, DOWN already taken
  script_idle(1);
  script_snapshot(); // 2: the frame after
  script_release(BUTTON_DOWN);
  script_press(BUTTON_UP);
  script_release(BUTTON_UP);
  script_idle(1);
  script_snapshot(); // 3
  script_press(B);
  EXPECT_EQ(confirm_overwrite("/a/bb/ccc/file.bin", "file.bin"), 0);
  ASSERT_EQ(script_snapshot_count(), 4);
  const uint16_t black = rgb(0, 0, 0);
  const bool second[] = {false, false, true, false};
  for (int shot = 0; shot < 4; shot++) {
    const int on = second[shot] ? 150 : 138, off = second[shot] ? 138 : 150;
    // Rows 0, 1 and 11 of a bar hold no text.
    EXPECT_TRUE(row_is(shot, OW_X, on, OW_W, black)) << shot;
    EXPECT_TRUE(row_is(shot, OW_X, on + 11, OW_W, black)) << shot;
    EXPECT_FALSE(row_is(shot, OW_X, off + 1, OW_W, black)) << shot;
    EXPECT_EQ(at(shot, OW_X, off + 1), surface_pixel(skin.panel_tile, OW_X, off + 1)) << shot;
    // The choices' words are drawn over the bar.
    EXPECT_TRUE(text_at(shot, "No, keep it", ROW_WHITE, centred("No, keep it"), 140)) << shot;
    EXPECT_TRUE(text_at(shot, "Yes, replace it", ROW_WHITE, centred("Yes, replace it"), 152)) << shot;
  }
}

TEST(ToolDialogs, OverwritePictureLinesBoxesAndFooter) {
  TempDir dir;
  start_in(dir);
  script_press(B);
  ASSERT_EQ(confirm_overwrite("/a/bb/ccc/file.bin", "file.bin"), 0);
  const int shot = -1; // the screen as the last frame left it
  const uint16_t black = rgb(0, 0, 0);
  const char* lines[] = {"Replace",     "file.bin",       "in folder", "/a/bb/ccc/", "which already exists?",
                         "No, keep it", "Yes, replace it"};
  for (int k = 0; k < 7; k++)
    EXPECT_TRUE(text_at(shot, lines[k], ROW_WHITE, centred(lines[k]), OW_T + 2 + 12 * k)) << k;

  // Title box: the header tile with black lines just outside, corners left.
  EXPECT_EQ(at(shot, OW_X, OW_T + 5), surface_pixel(skin.header_tile, OW_X, OW_T + 5));
  EXPECT_EQ(at(shot, OW_X + OW_W - 1, OW_T + 5), surface_pixel(skin.header_tile, OW_X + OW_W - 1, OW_T + 5));
  EXPECT_TRUE(row_is(shot, OW_X, OW_T - 1, OW_W, black));
  EXPECT_TRUE(row_is(shot, OW_X, OW_T + 11, OW_W, black));
  EXPECT_TRUE(column_is(shot, OW_X - 1, OW_T, 11, black));
  EXPECT_TRUE(column_is(shot, OW_X + OW_W, OW_T, 11, black));
  EXPECT_NE(at(shot, OW_X - 1, OW_T - 1), black);
  EXPECT_NE(at(shot, OW_X + OW_W, OW_T - 1), black);
  EXPECT_EQ(at(shot, OW_X - 2, OW_T + 5), surface_pixel(skin.backdrop, OW_X - 2, OW_T + 5));
  // Body box: the panel tile, 72 pixels high, outlined the same way.
  EXPECT_EQ(at(shot, OW_X, OW_T + 17), surface_pixel(skin.panel_tile, OW_X, OW_T + 17));
  EXPECT_TRUE(column_is(shot, OW_X - 1, OW_T + 12, 72, black));
  EXPECT_TRUE(column_is(shot, OW_X + OW_W, OW_T + 12, 72, black));
  EXPECT_TRUE(row_is(shot, OW_X, OW_T + 84, OW_W, black));
  EXPECT_EQ(at(shot, OW_X, OW_T + 85), surface_pixel(skin.backdrop, OW_X, OW_T + 85));

  // One-hint footer: "Confirm" is 42 pixels, so the box is 62 wide from x 129.
  EXPECT_TRUE(row_is(shot, 129, 224, 62, black));
  EXPECT_TRUE(row_is(shot, 129, 237, 62, black));
  EXPECT_TRUE(column_is(shot, 128, 225, 12, black));
  EXPECT_TRUE(column_is(shot, 191, 225, 12, black));
  EXPECT_EQ(at(shot, 129, 230), surface_pixel(skin.panel_tile, 129, 230));
  EXPECT_TRUE(picture_at(shot, skin.button_glyphs, button_glyph_x(B), 0, 10, 10, 131, 226));
  EXPECT_TRUE(text_at(shot, "Confirm", ROW_WHITE, 147, 227));
}

TEST(ToolDialogs, TheValidateButtonOfTheSettingsConfirmsAndShowsInTheFooter) {
  TempDir dir;
  start_in(dir);
  for (int validate : {A, B, Y, X}) {
    settings.button_validate = static_cast<Button>(validate);
    script_clear();
    for (int other : {A, B, Y, X})
      if (other != validate) script_tap(other);
    script_tap(BUTTON_DOWN);
    script_idle(1);
    script_snapshot();
    script_press(validate);
    EXPECT_EQ(confirm_overwrite("/x/y", "y"), 1) << validate;
    EXPECT_EQ(script_pending(), 0) << validate;
    for (int glyph : {A, B, Y, X})
      EXPECT_EQ(picture_at(0, skin.button_glyphs, button_glyph_x(glyph), 0, 10, 10, 131, 226), glyph == validate)
          << validate << " " << glyph;
  }
}

TEST(QuitConfirmation, PictureHasThreeLinesAndNoFooter) {
  TempDir dir;
  start_in(dir);
  script_tap(BUTTON_DOWN);
  script_idle(1);
  script_snapshot();
  script_press(BUTTON_START);
  EXPECT_EQ(confirm_quit(), 0);
  // "Quit Vorpex?" is the widest line: W = 76, X = 122, T = 102.
  const uint16_t black = rgb(0, 0, 0);
  EXPECT_TRUE(text_at(0, "Quit Vorpex?", ROW_WHITE, 124, 104));
  EXPECT_TRUE(text_at(0, "Yes", ROW_WHITE, 151, 116));
  EXPECT_TRUE(text_at(0, "No", ROW_WHITE, 154, 128));
  EXPECT_TRUE(row_is(0, 122, 101, 76, black));
  EXPECT_TRUE(column_is(0, 121, 102, 11, black));
  EXPECT_TRUE(row_is(0, 122, 126, 76, black)); // bar behind "No"
  EXPECT_FALSE(row_is(0, 122, 115, 76, black));
  EXPECT_TRUE(row_is(0, 122, 138, 76, black)); // bottom outline of the body
  for (int x = 100; x < 220; x += 7) EXPECT_EQ(at(0, x, 230), surface_pixel(skin.backdrop, x, 230)) << x;
}

TEST(QuitConfirmation, FromTheBrowserTwoStartsLeave) {
  struct Case {
    std::vector<int> buttons;
    bool leaves;
  } table[] = {
      {{BUTTON_START, BUTTON_START}, true},
      {{BUTTON_START, B, BUTTON_START}, true},
      {{BUTTON_START, BUTTON_DOWN, BUTTON_START}, false},
      {{BUTTON_START, BUTTON_DOWN, BUTTON_UP, BUTTON_START}, true},
  };
  for (const Case& c : table) {
    TempDir dir;
    start_in(dir);
    for (int b : c.buttons) script_tap(b);
    bool running = true;
    for (int frame = 0; running && frame < 50; frame++) running = browser_frame();
    EXPECT_EQ(!running, c.leaves) << c.buttons.size();
    EXPECT_EQ(script_pending(), c.leaves ? 1 : 0); // the last release stays unread after leaving
  }
}

} // namespace
