// Driving the browser screen through its real frame loop, a scripted button
// at a time: a press, the cursor walked to a named entry, an entry opened,
// a tool chosen. Each runs the frames its buttons take.
#pragma once

#include "core/browsing.h"
#include "platform/buttons.h"

#include <stdint.h>

#include <string>

// Taps the button and runs browser frames until the script is used up, plus
// one more, which draws what the tap did.
void press(Button button);
// The list position of the entry of that name, -1 when it is not listed.
int32_t position_of(const std::string& name);
// The name of the entry under the cursor.
std::string name_under_cursor();
// Moves the cursor down, a frame a step, to the entry of that name (which
// must be listed; wrapping past the last entry counts).
void cursor_to(const std::string& name);
// Moves the cursor to the entry and presses the navigate button of the
// settings on it.
void open_entry(const std::string& name);
// Presses the change-tool button of the settings until the tool strip has
// that tool selected, then lets one frame go by with the tool's name
// released.
void choose_tool(Tool tool);
