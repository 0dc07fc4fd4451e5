// Browser input: cursor and name-window movement with repeat, marks, the
// tool cycle and the one or two steps of every tool, the settings screen and
// the quit confirmation.
#include "app/browser.h"

#include "app/program.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "core/layout.h"
#include "core/settings_record.h"
#include "device/launcher.h"
#include "device/stats.h"
#include "fileops/fileops.h"
#include "model/entries.h"
#include "platform/platform.h"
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

// Records the entry under the cursor for a paste (cut and copy).
void record_clip(int32_t e) {
  tool_state.clip_dir = current_path;
  tool_state.clip_name = entries.name[e];
  prompt = PROMPT_GO_TO_TARGET;
  tool_state.clip_pending = 1;
  note_ticks = platform_ticks();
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
    if (!cut) refresh_card_space();
    rescan();
  }
}

// Without entries there is nothing under the cursor to act on.
bool entry_under_cursor() { return browser_view.cursor < entries.count; }

void use_tool(int32_t e) {
  ToolState& t = tool_state;
  const BrowserView& v = browser_view;
  switch (t.tool) {
  case TOOL_EXPLORE:
    activate_entry(1);
    break;
  case TOOL_LAUNCH:
    if (entries.kind[e] != kind_file) break;
    if (!t.clip_pending) {
      t.clip_dir = current_path + entries.name[e];
      prompt = PROMPT_CHOOSE_PROGRAM;
      t.clip_pending = 1;
      note_ticks = platform_ticks();
    } else {
      open_with_dialog(e);
      t.clip_pending = 0;
    }
    break;
  case TOOL_RENAME:
    if (v.cursor > 1 && rename_dialog(e)) rescan();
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
      if (static_cast<uint64_t>(entries.size[e]) > static_cast<uint64_t>(card_free_mb < 0 ? 0 : card_free_mb) * 1048576u)
        set_note(MSG_NO_ROOM);
      else
        record_clip(e);
    }
    break;
  case TOOL_DELETE:
    if (v.cursor > 1 && delete_dialog(e)) {
      refresh_card_space();
      rescan();
    }
    break;
  case TOOL_NEW_FOLDER:
    if (new_folder_dialog()) rescan();
    break;
  default:
    break;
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
  const bool fresh = hold_fresh(seen);
  // Each step asks again whether there is an entry under the cursor: a
  // button with several roles may have opened another folder (perhaps one
  // that could not be listed) before its next role.
  if (b == BUTTON_UP) cursor_up();
  if (b == BUTTON_DOWN) cursor_down();
  if (b == BUTTON_LEFT) names_left();
  if (b == BUTTON_RIGHT) names_right();
  if (b == settings.button_navigate && fresh && entry_under_cursor()) activate_entry(0);
  if (b == BUTTON_CLICK && fresh && entry_under_cursor()) activate_entry(0);
  if (b == settings.button_use_tool && fresh && (entry_under_cursor() || tool_state.tool == TOOL_NEW_FOLDER))
    use_tool(entry_under_cursor() ? display_order[browser_view.cursor] : -1);
  if (b == BUTTON_START && fresh && confirm_quit()) quit = 1;
  if (b == settings.button_select_file && fresh && (tool_state.tool == TOOL_CUT || tool_state.tool == TOOL_DELETE) &&
      entry_under_cursor()) {
    uint8_t& mark = entries.mark[display_order[browser_view.cursor]];
    mark = mark == MARK_SET ? MARK_NONE : MARK_SET;
  }
  if (b == BUTTON_SELECT && fresh) run_settings_screen();
  if (b == settings.button_change_tool && fresh) {
    full_update_done = 0;
    tool_state.tool = next_tool(tool_state.tool);
    tool_state.clip_pending = 0;
    browser_loop.tool_hint = true;
  }
  return quit;
}
