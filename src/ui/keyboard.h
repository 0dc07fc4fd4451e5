// The on-screen keyboard of the name dialogs: a strip of 51 characters
// scrolls under a fixed selection cell; one button appends the selected
// character, another removes the last one.
#pragma once

#include "core/frame.h"
#include "ui/dialog.h"

#include <stdint.h>
#include <string>

const int NAME_CAPACITY = 50;
const int KEYBOARD_CELLS = 94;
// The strip as it is drawn: the cells shown, and the one under the
// selection, whose character an insert adds.
const int STRIP_CELLS = 51;
const int SELECTED_CELL = 25;

struct Keyboard {
  char typed_name[NAME_CAPACITY]; // characters typed so far, not terminated
  uint8_t length;                 // 0..50
  int name_x;                     // 160 - 3 x length: the name stays centred
  int strip_start;                // sequence cell of the first visible cell, 0..93
  HoldCounter hold;               // starts at 1: the opening press is not a press here
};

// Character of keyboard cell k (0..93); '*' marks characters that names may
// not hold.
char keyboard_cell(int k);
void keyboard_start(Keyboard* k);
std::string keyboard_text(const Keyboard* k);

enum KeyboardResult {
  KEYBOARD_GOES_ON,
  KEYBOARD_FIRST_CHOICE,
  KEYBOARD_SECOND_CHOICE
};

// Opens a keyboard dialog whose name row is line name_line (the strip row is
// the next line).
void keyboard_dialog_open(Dialog* d, Keyboard* k, const char* const* lines, int n, int name_line);
// One frame of a keyboard dialog: draws it, pushes it, takes one event and
// handles it. Returns which choice the validate button confirmed, if any.
KeyboardResult keyboard_dialog_frame(Dialog* d, Keyboard* k);

// The dialog of rename and new folder, which asks for a name: its own lines
// (the title, what the name is for, the line that asks for it; at most
// NAME_DIALOG_OWN_LINES), then the name typed, the strip, and the choices
// No and Yes.
const int NAME_DIALOG_OWN_LINES = DIALOG_MAX_LINES - 4;
void name_dialog_open(Dialog* d, Keyboard* k, const char* const* own, int n);
// Runs the name dialog's frames until the user cancels (false) or confirms
// a name that is not empty (true, *typed the name). A confirmed empty name
// is told with its notice, and the dialog goes on.
bool name_dialog_take(Dialog* d, Keyboard* k, std::string* typed);
