// The browser screen: drawing of one frame, handling of one event, and the
// opening of the entry under the cursor.
#pragma once

#include "core/frame.h"

#include <stdint.h>

// The browser loop's own values (program.cpp runs the loop).
struct BrowserLoop {
  bool tool_hint;   // tool name shown while the change-tool button is held
  bool quit;        // the user confirmed quitting
  HoldCounter hold; // the browser's hold counter (starts at 0, never wraps)
};
extern BrowserLoop browser_loop;

// Size tables built once at start-up.
void build_browser_tables();
int hbar_width(int32_t longest_name);
int vthumb_height(int32_t count);

// The view's pixels, worked out from its list positions: the cursor bar's
// y, the vertical thumb's y and the horizontal bar's x.
int cursor_bar_y();
int vthumb_y();
int hthumb_x();
// How far the thumb moves for each row the list scrolls, in 1/65536 pixel.
int32_t vthumb_step(int32_t count);
// A new listing shows from its top, without the notice, and the next frame
// pushes the whole screen: brings the view to the listing of the last scan
// (nothing when it is there already). The browser follows its own scans at
// once, and any other before it draws or reads a button.
void follow_listing();
// Reads the folder shown again and follows the new listing.
void rescan();

// Composes the browser's panels, logo, tool strip and button pictures on the
// skin's background, once the skin is loaded.
void compose_browser_background();
void draw_browser_frame();
void draw_entry_name(const char* name, int x, int y, int32_t length, int row);
// Handles the event record; returns 1 when the user confirmed quitting.
int handle_browser_event();
// How a file is opened: as its icon says (a program or utility starts, a
// document opens with its associated program), or always as a program.
enum FileOpening {
  FILE_BY_ICON,
  FILE_AS_PROGRAM
};
// Opens the entry under the cursor: a folder is entered (".." goes up, "."
// is read again), a file opened as files says.
void activate_entry(FileOpening files);
