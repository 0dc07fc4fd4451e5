// Browser input: cursor and name-window movement with repeat, marks, the
// tool cycle and the one or two steps of every tool, the settings screen and
// the quit confirmation.
#include "app/browser.h"

#include "core/browsing.h"
#include "core/frame.h"
#include "core/layout.h"
#include "core/settings_record.h"
#include "device/launcher.h"
#include "device/stats.h"
#include "fileops/fileops.h"
#include "model/entries.h"
#include "platform/count_of.h"
#include "screens/settings_screen.h"
#include "settings/language.h"
#include "ui/dialog.h"

namespace {

void cursor_up() {
  BrowserView& v = browser_view;
  const int32_t count = entries.count;
  if (count == 0) return;
  if (v.cursor == 0) {
    // Round to the last entry, on the bottom row when the list scrolls.
    v.cursor = count - 1;
    if (count > ROWS_SHOWN) {
      v.first_visible = count - ROWS_SHOWN;
      v.thumb_from_end = 1;
    }
  } else {
    if (v.cursor == v.first_visible) v.first_visible -= 1; // the top row: the list scrolls
    v.cursor -= 1;
  }
}

void cursor_down() {
  BrowserView& v = browser_view;
  if (v.cursor < entries.count - 1) {
    if (v.cursor - v.first_visible == ROWS_SHOWN - 1) v.first_visible += 1; // the bottom row: the list scrolls
    v.cursor += 1;
  } else {
    // Round to the first entry, at the top.
    v.first_visible = 0;
    v.thumb_from_end = 0;
    v.cursor = 0;
  }
}

void names_left() {
  BrowserView& v = browser_view;
  if (v.name_offset > 0) v.name_offset -= 1;
}

void names_right() {
  BrowserView& v = browser_view;
  const int32_t longest = entries.longest_file_name;
  if (longest > NAME_CELLS && v.name_offset < static_cast<uint32_t>(longest - NAME_CELLS)) v.name_offset += 1;
}

// The first step of a tool of two is done: the next use of the tool takes
// the second, and the tool's prompt tells the user what it needs.
void await_second_step() {
  tool_state.clip_pending = 1;
  start_prompt(tool_row(tool_state.tool).second_step);
}

// Records the entry under the cursor for a paste (cut and copy).
void record_clip(int32_t e) {
  tool_state.clip_dir = current_path;
  tool_state.clip_name = entries.name[e];
  await_second_step();
}

// Whether the folder shown lies inside the recorded folder: the path goes
// on from the recorded folder's path with a "/" (or ends there).
bool inside_recorded_folder() {
  const std::string source = tool_state.clip_dir + tool_state.clip_name;
  if (current_path.compare(0, source.size(), source) != 0) return false;
  return current_path.size() == source.size() || current_path[source.size()] == '/';
}

void paste(bool cut) {
  ToolState& t = tool_state;
  if (t.clip_dir == current_path) {
    set_note(MSG_PASTE_ELSEWHERE);
    return;
  }
  if (cut && t.clip_is_folder && inside_recorded_folder()) {
    set_note(MSG_INTO_ITSELF);
    return;
  }
  int changed = cut ? paste_move_dialog() : paste_copy_dialog();
  t.clip_pending = 0;
  if (changed) {
    if (!cut) read_card_space(CARD_FREE_SPACE_AGAIN);
    rescan();
  }
}

// Without entries there is nothing under the cursor to act on.
bool entry_under_cursor() { return browser_view.cursor < entries.count; }

void use_tool(int32_t e) {
  ToolState& t = tool_state;
  const BrowserView& v = browser_view;
  switch (t.tool) {
  case TOOL_EXPLORE: activate_entry(FILE_AS_PROGRAM); break;
  case TOOL_LAUNCH:
    if (entries.kind[e] != kind_file) break;
    if (!t.clip_pending) {
      t.clip_dir = current_path + entries.name[e];
      await_second_step();
    } else {
      open_with_dialog(e);
      t.clip_pending = 0;
    }
    break;
  case TOOL_RENAME:
    if (v.cursor >= FIRST_CONTENT_ENTRY && rename_dialog(e)) rescan();
    break;
  case TOOL_CUT:
    if (t.clip_pending) {
      paste(true);
    } else {
      t.clip_is_folder = entries.kind[e] == kind_folder ? 1 : 0;
      record_clip(e);
    }
    break;
  case TOOL_COPY:
    if (t.clip_pending) {
      paste(false);
    } else if (entries.kind[e] == kind_file) {
      if (!card_has_room_for(static_cast<uint64_t>(entries.size[e]))) {
        set_note(MSG_NO_ROOM);
      } else {
        record_clip(e);
      }
    }
    break;
  case TOOL_DELETE:
    if (v.cursor >= FIRST_CONTENT_ENTRY && delete_dialog(e)) {
      read_card_space(CARD_FREE_SPACE_AGAIN);
      rescan();
    }
    break;
  case TOOL_NEW_FOLDER:
    if (new_folder_dialog()) rescan();
    break;
  default: break;
  }
}

} // namespace

void follow_listing() {
  BrowserView& v = browser_view;
  if (v.listing == entries.listing) return;
  v.listing = entries.listing;
  v.cursor = 0;
  v.first_visible = 0;
  v.name_offset = 0;
  v.thumb_from_end = 0;
  end_notice();
  full_update_done = 0;
}

void rescan() {
  scan_directory();
  follow_listing();
}

namespace {

enum BrowserAction {
  CURSOR_UP,
  CURSOR_DOWN,
  NAMES_LEFT,
  NAMES_RIGHT,
  OPEN_ENTRY,
  USE_TOOL,
  ASK_QUIT,
  MARK_ENTRY,
  OPEN_SETTINGS,
  CHANGE_TOOL
};
struct BrowserButton {
  ButtonWhen when;
  BrowserAction action;
};
// The browser's buttons, in the order their actions run: a button with
// several roles acts for each, in this order. The directions repeat while
// held; everything else acts once a press.
const BrowserButton browser_buttons[] = {
    {{BUTTON_UP, NULL, REPEATING}, CURSOR_UP},
    {{BUTTON_DOWN, NULL, REPEATING}, CURSOR_DOWN},
    {{BUTTON_LEFT, NULL, REPEATING}, NAMES_LEFT},
    {{BUTTON_RIGHT, NULL, REPEATING}, NAMES_RIGHT},
    {{NO_BUTTON, &settings.button_navigate, ON_PRESS}, OPEN_ENTRY},
    {{BUTTON_CLICK, NULL, ON_PRESS}, OPEN_ENTRY},
    {{NO_BUTTON, &settings.button_use_tool, ON_PRESS}, USE_TOOL},
    {{BUTTON_START, NULL, ON_PRESS}, ASK_QUIT},
    {{NO_BUTTON, &settings.button_select_file, ON_PRESS}, MARK_ENTRY},
    {{BUTTON_SELECT, NULL, ON_PRESS}, OPEN_SETTINGS},
    {{NO_BUTTON, &settings.button_change_tool, ON_PRESS}, CHANGE_TOOL},
};

// Runs one action; returns 1 when the user confirmed quitting. Each action
// asks again whether there is an entry under the cursor: a button with
// several roles may have opened another folder (perhaps one that could not
// be listed) before its next role.
int run_browser_action(BrowserAction action) {
  switch (action) {
  case CURSOR_UP: cursor_up(); break;
  case CURSOR_DOWN: cursor_down(); break;
  case NAMES_LEFT: names_left(); break;
  case NAMES_RIGHT: names_right(); break;
  case OPEN_ENTRY:
    if (entry_under_cursor()) activate_entry(FILE_BY_ICON);
    break;
  case USE_TOOL:
    if (entry_under_cursor() || !tool_row(tool_state.tool).needs_entry)
      use_tool(entry_under_cursor() ? display_order[browser_view.cursor] : NO_ENTRY);
    break;
  case ASK_QUIT: return confirm_quit();
  case MARK_ENTRY:
    if (tool_row(tool_state.tool).marks && entry_under_cursor()) {
      uint8_t& mark = entries.mark[display_order[browser_view.cursor]];
      mark = mark == MARK_SET ? MARK_NONE : MARK_SET;
    }
    break;
  case OPEN_SETTINGS: run_settings_screen(); break;
  case CHANGE_TOOL:
    full_update_done = 0;
    tool_state.tool = next_tool(tool_state.tool);
    tool_state.clip_pending = 0;
    browser_loop.tool_hint = true;
    break;
  }
  return 0;
}

} // namespace

int handle_browser_event() {
  follow_listing();
  uint32_t seen = 0;
  int b = hold_next(&browser_loop.hold, &seen);
  if (b == HOLD_RELEASED) {
    browser_loop.tool_hint = false;
    return 0;
  }
  if (b == HOLD_NONE || !hold_repeats(seen)) return 0;

  int quit = 0;
  for (size_t k = 0; k < count_of(browser_buttons); k++)
    if (button_sets_off(browser_buttons[k].when, b, seen) && run_browser_action(browser_buttons[k].action)) quit = 1;
  return quit;
}
