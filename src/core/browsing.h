// Where the user is browsing: the folder shown, the folder the program was
// started from, the browser's view of the list (which starts again with
// every new listing) and the state of the selected tool (which the file operations and the
// launcher carry forward).
#pragma once

#include "core/frame.h"
#include "core/message.h"

#include <stdint.h>
#include <string>

extern std::string current_path; // folder shown, always ending in "/"
extern std::string start_dir;    // working directory at start-up

// The view holds list positions; the browser works out its pixels (cursor
// bar, thumbs) where it draws them.
struct BrowserView {
  int32_t cursor;         // list position under the cursor
  int32_t first_visible;  // list position in the top row
  uint32_t name_offset;   // characters skipped at the start of every name
  uint8_t thumb_from_end; // 1: the thumb was put at the track's end (the cursor went round to the last
                          // entry) and moves from there; 0: it moves from the track's top
  uint32_t listing;       // the listing the view belongs to (entries.listing)
};
extern BrowserView browser_view;

// The tools of the tool strip, in its order; the change-tool button steps
// through them and back to the first.
enum Tool {
  TOOL_EXPLORE,
  TOOL_LAUNCH,
  TOOL_RENAME,
  TOOL_CUT,
  TOOL_COPY,
  TOOL_DELETE,
  TOOL_NEW_FOLDER,
  TOOL_COUNT
};
// What a tool is, everywhere it is named, used or drawn: its row of the
// tool table (browsing.cpp). What it does is its case of the browser's
// use_tool (app/browser_input.cpp).
struct ToolRow {
  Message name;       // its name, shown in the notice box while the tool is being changed
  bool needs_entry;   // it acts only with an entry under the cursor (new folder acts on the folder shown)
  bool marks;         // the mark button marks entries for it
  Prompt second_step; // its first use records, and this prompt asks for its second; PROMPT_NONE: one step
  int strip_cell;     // its cell in the tool strip's picture (the upper row; the lower one while it waits)
};
// The row of a tool; TOOL_COUNT or any other value past the table gives
// the first tool's.
const ToolRow& tool_row(Tool tool);
// The message that names a tool (shown while the tool is being changed).
Message tool_message(Tool tool);
// The tool after this one in the strip, the last one followed by the first.
Tool next_tool(Tool tool);

struct ToolState {
  Tool tool;              // the selected tool
  uint8_t clip_pending;   // 1: the tool waits for its second step
  std::string clip_dir;   // cut/copy: folder of the recording; launch: document path
  std::string clip_name;  // cut/copy: name of the recorded entry
  uint8_t clip_is_folder; // cut: 1 when the recorded entry is a folder
};
extern ToolState tool_state;
