/*
 * Queues scripted taps and lets run_frames feed them to the browser, then reads the outcome from
 * the shared entries, display_order, browser_view and tool_state. The walking loops are bounded,
 * so a target that is not reached ends in a failed assertion, not a hang.
 */
#include "support/browser_driver.h"

#include "core/browsing.h"
#include "core/settings_record.h"
#include "model/entries.h"
#include "platform/buttons.h"
#include "platform/script.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

void press(Button button) {
  script_tap(button);
  run_frames(1);
}

int32_t position_of(const std::string& name) {
  // Walks display_order, not entries directly, so p is comparable with browser_view.cursor.
  for (int32_t p = 0; p < entries.count; p++)
    if (entries.name[display_order[p]] == name) return p;
  return -1;
}

std::string name_under_cursor() { return entries.name[display_order[browser_view.cursor]]; }

void cursor_to(const std::string& name) {
  ASSERT_GE(position_of(name), 0) << name << " is not listed in " << current_path;
  for (int guard = 0; guard < ENTRY_CAPACITY && name_under_cursor() != name; guard++) {
    script_tap(BUTTON_DOWN);
    run_frames(0);
  }
  ASSERT_EQ(name_under_cursor(), name);
}

void open_entry(const std::string& name) {
  cursor_to(name);
  press(static_cast<Button>(settings.button_navigate));
}

void choose_tool(Tool tool) {
  for (int guard = 0; guard < TOOL_COUNT && tool_state.tool != tool; guard++)
    press(static_cast<Button>(settings.button_change_tool));
  ASSERT_EQ(tool_state.tool, tool);
  script_idle(1);
  run_frames(0);
}
