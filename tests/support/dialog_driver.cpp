/*
 * Queues input for dialogs without running a frame, so the caller must run the dialog's loop
 * afterwards. open_script comes first because it clears the script; the other helpers append to
 * it.
 */
#include "support/dialog_driver.h"

#include "core/settings_record.h"
#include "platform/buttons.h"
#include "platform/script.h"
#include "support/button_event.h"
#include "support/screen_check.h"
#include "ui/keyboard.h"

#include <gtest/gtest.h>

void open_script() {
  script_clear();
  hold_opening_press(settings.button_use_tool);
  script_release(settings.button_use_tool);
}

// Adding KEYBOARD_CELLS keeps the remainder from going negative for a cell below SELECTED_CELL.
int strip_start_for(int cell) { return (cell - SELECTED_CELL + KEYBOARD_CELLS) % KEYBOARD_CELLS; }

int type_text(const std::string& text, int start) {
  const std::string seq = cells();
  for (char c : text) {
    const size_t cell = seq.find(c);
    EXPECT_TRUE(cell != std::string::npos && c != '*') << c;
    const int target = strip_start_for(static_cast<int>(cell));
    // Steps to the right around the ring; going left takes the rest. From start 2 to target 1,
    // right is KEYBOARD_CELLS - 1, so a single left tap is queued.
    const int right = (target - start + KEYBOARD_CELLS) % KEYBOARD_CELLS;
    const bool go_right = right <= KEYBOARD_CELLS / 2;
    for (int k = 0; k < (go_right ? right : KEYBOARD_CELLS - right); k++)
      script_tap(go_right ? BUTTON_RIGHT : BUTTON_LEFT);
    start = target;
    script_tap(settings.button_change_tool);
  }
  return start;
}

void choose_first() {
  script_tap(BUTTON_UP);
  script_tap(settings.button_validate);
}

void choose_second() {
  script_tap(BUTTON_DOWN);
  script_tap(settings.button_validate);
}

void settings_down_to(RowAction action) {
  // The row index equals the number of taps: row 3 needs three.
  int row = 0;
  while (row < screen_row_count() && screen_rows()[row].action != action) row++;
  ASSERT_LT(row, screen_row_count()) << "no settings row does action " << action;
  for (int k = 0; k < row; k++) script_tap(BUTTON_DOWN);
}

void settings_down_to(const char* row) {
  const int place = screen_row_named(row);
  ASSERT_GE(place, 0) << "no settings row is named " << row;
  for (int k = 0; k < place; k++) script_tap(BUTTON_DOWN);
}
