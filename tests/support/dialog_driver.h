// Driving the dialogs through their real frame loops with scripted buttons:
// a script that starts as the browser leaves it when it opens a dialog, the
// on-screen keyboard's strip walked to each character of a name, and the
// first or second choice confirmed.
#pragma once

#include "ui/keyboard.h"
#include "ui/settings_rows.h"

#include <string>

// A fresh script as the browser leaves it when the use-tool button of the
// settings (B by default) opened a dialog: the press is the current event,
// and its release comes first.
void open_script();
// The strip start that puts that keyboard cell under the selection.
int strip_start_for(int cell);
// Queues the taps that type text on the keyboard, the strip starting at
// position start and each character reached the shorter way round, inserted
// with the insert button of the settings; returns the strip position
// reached. A character names may not hold fails the test.
int type_text(const std::string& text, int start = 0);
// Queues the arrow to a choice and the validate button of the settings.
void choose_first();
void choose_second();
// Queues the taps down from the settings screen's first row to the row of
// the action, wherever the row table has it.
void settings_down_to(RowAction action);
// Queues the taps down from the settings screen's first row to the row
// named row, as scripts name it (screen_row_named: "sort", "skin",
// "save_and_return"); a name that no row has fails the test.
void settings_down_to(const char* row);
