// The browser screen: drawing of one frame, handling of one event, and the
// opening of the entry under the cursor.
#pragma once

#include <stdint.h>

// Size tables built once at start-up.
void build_browser_tables();
int hbar_width(int32_t longest_name);
int vthumb_height(int32_t count);

void draw_browser_frame();
void draw_entry_name(const char* name, int x, int y, int32_t length, int row);
// Handles the event record; returns 1 when the user confirmed quitting.
int handle_browser_event();
void activate_entry(uint8_t forced);
