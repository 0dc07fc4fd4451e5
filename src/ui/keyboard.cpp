// The on-screen keyboard: the 94-cell sequence (printable ASCII without '&',
// with the characters that names may not hold shown as '*'), stored twice so
// that 51 cells from any start read without wrapping; the strip drawing and
// the one-event-per-frame input of the name dialogs.
#include "ui/keyboard.h"

#include "core/layout.h"
#include "core/pixels.h"
#include "core/settings_record.h"
#include "platform/count_of.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "ui/draw.h"

#include <string.h>

namespace {

// Runs the name dialogs: a scrolling strip of characters, the name typed so far and the No and Yes
// choices. keyboard_dialog_open resets the Keyboard and opens the Dialog around it; then
// keyboard_dialog_frame draws both and applies one button to them, and name_dialog_take repeats it
// until there is an answer. Dialog holds the layout and the highlight, Keyboard the name and the
// scroll position.
struct Sequence {
  char cells[2 * KEYBOARD_CELLS];
  Sequence() {
    for (int k = 0; k < KEYBOARD_CELLS; k++) {
      char c = static_cast<char>(k < 6 ? 0x20 + k : 0x21 + k); // '&' (0x26) is left out
      if (strchr("\"*/:<>?\\|", c)) c = '*';
      cells[k] = cells[k + KEYBOARD_CELLS] = c;
    }
  }
};
// The furthest read is cell 93 + 50 = 143, inside the 188 stored.
const Sequence sequence;

enum KeyboardAction {
  STRIP_RIGHT,
  STRIP_LEFT,
  INSERT_CHARACTER,
  DELETE_CHARACTER,
  MOVE_CHOICE,
  CONFIRM
};
struct KeyboardButton {
  ButtonWhen when;
  KeyboardAction action;
};
// The keyboard dialogs' buttons, in the order their actions run.
const KeyboardButton keyboard_buttons[] = {
    {{BUTTON_RIGHT, NULL, REPEATING}, STRIP_RIGHT},
    {{BUTTON_LEFT, NULL, REPEATING}, STRIP_LEFT},
    {{NO_BUTTON, &settings.button_change_tool, ON_PRESS}, INSERT_CHARACTER},
    {{NO_BUTTON, &settings.button_select_file, ON_PRESS}, DELETE_CHARACTER},
    {{BUTTON_DOWN, NULL, ON_PRESS}, MOVE_CHOICE},
    {{BUTTON_UP, NULL, ON_PRESS}, MOVE_CHOICE},
    {{NO_BUTTON, &settings.button_validate, ON_PRESS}, CONFIRM},
};

// The name is drawn on the line just above the strip, so whoever lays out the lines must keep the
// two together.
int name_line_of(const Dialog* d) { return d->strip_line - 1; }

void draw_keyboard(const Dialog* d, const Keyboard* k) {
  const int name_y = dialog_line_y(d, name_line_of(d));
  const int strip_y = name_y + ROW_HEIGHT;
  // Drawn cell by cell up to length, because typed_name has no terminator for draw_text to stop
  // at.
  for (int j = 0; j < k->length; j++) {
    unsigned char c = static_cast<unsigned char>(k->typed_name[j]);
    if (glyph_x[c] != BLANK_GLYPH_X)
      blit_rect(skin.font, screen, glyph_x[c], ROW_RED, k->name_x + GLYPH_W * j, name_y, GLYPH_W, GLYPH_H);
  }
  // The strip is centred; the selected cell is framed in black.
  const int strip_x = centred_x(STRIP_CELLS * GLYPH_W);
  const int selected_x = strip_x + SELECTED_CELL * GLYPH_W;
  // Must come before the cells, or it would cover the selected character.
  fill_rect(screen, selected_x - 1, strip_y - 1, GLYPH_W + 1, GLYPH_H + 2, black());
  for (int j = 0; j < STRIP_CELLS; j++) {
    unsigned char c = static_cast<unsigned char>(sequence.cells[k->strip_start + j]);
    // The selected cell is white even when it holds '*', so grey marks the forbidden ones only
    // outside the selection.
    int row = j == SELECTED_CELL ? ROW_WHITE : c == '*' ? ROW_GREY : ROW_GREEN;
    blit_rect(skin.font, screen, glyph_x[c], row, strip_x + GLYPH_W * j, strip_y, GLYPH_W, GLYPH_H);
  }
}

} // namespace

// The second modulo brings negative cells into range: -1 gives -1 + 94 = 93, and 94 gives 0.
char keyboard_cell(int k) { return sequence.cells[((k % KEYBOARD_CELLS) + KEYBOARD_CELLS) % KEYBOARD_CELLS]; }

void keyboard_start(Keyboard* k) {
  memset(k->typed_name, 0, sizeof k->typed_name);
  k->length = 0;
  k->name_x = SCREEN_W / 2;
  k->strip_start = 0;
  k->hold = hold_counter(1, HOLD_NO_WRAP);
}

std::string keyboard_text(const Keyboard* k) { return std::string(k->typed_name, k->length); }

void keyboard_dialog_open(Dialog* d, Keyboard* k, const char* const* lines, int n, int name_line) {
  keyboard_start(k);
  dialog_open(d, lines, n, FOOTER_KEYBOARD, name_line + 1, true);
}

void name_dialog_open(Dialog* d, Keyboard* k, const char* const* own, int n) {
  const char* lines[DIALOG_MAX_LINES];
  int count = 0;
  // The loop stops at 9 own lines, which leaves exactly the 4 places filled below.
  for (int j = 0; j < n && j < NAME_DIALOG_OWN_LINES; j++) lines[count++] = own[j];
  const int name_line = count;
  lines[count++] = "";   // the name typed
  lines[count++] = NULL; // the strip
  // No comes first, so it is highlighted when the dialog opens, and name_dialog_take reads the
  // first choice as cancel.
  lines[count++] = message(MSG_NO);
  lines[count++] = message(MSG_YES);
  keyboard_dialog_open(d, k, lines, count, name_line);
}

bool name_dialog_take(Dialog* d, Keyboard* k, std::string* typed) {
  for (;;) {
    const KeyboardResult result = keyboard_dialog_frame(d, k);
    if (result == KEYBOARD_FIRST_CHOICE) return false;
    if (result != KEYBOARD_SECOND_CHOICE) continue;
    if (k->length == 0) {
      // The note is only set here; the next frame of the loop draws it.
      set_note(MSG_NAME_EMPTY);
      continue;
    }
    *typed = keyboard_text(k);
    return true;
  }
}

// The order of drawing matters: dialog_draw overwrites the whole screen, the keyboard goes on top
// of it, and the notice covers both.
KeyboardResult keyboard_dialog_frame(Dialog* d, Keyboard* k) {
  dialog_draw(d);
  draw_keyboard(d, k);
  dialog_draw_notice(d);
  uint32_t h = 0;
  int b = modal_frame_button(&k->hold, &h);
  if (b < 0) return KEYBOARD_GOES_ON;
  // The loop does not stop at the first match: if two settings name the same button, both actions
  // run in table order. CONFIRM is last because it returns at once.
  for (size_t r = 0; r < count_of(keyboard_buttons); r++) {
    if (!button_sets_off(keyboard_buttons[r].when, b, h)) continue;
    switch (keyboard_buttons[r].action) {
    case STRIP_RIGHT: k->strip_start = k->strip_start == KEYBOARD_CELLS - 1 ? 0 : k->strip_start + 1; break;
    case STRIP_LEFT: k->strip_start = k->strip_start == 0 ? KEYBOARD_CELLS - 1 : k->strip_start - 1; break;
    case INSERT_CHARACTER:
      if (k->length < NAME_CAPACITY) {
        // The character comes from under the selection, not from the strip's start: with
        // strip_start 0 it is cell 25, 0x21 + 25 = 0x3A, a colon stored as '*', so nothing is
        // added. A full name of 50 ignores the press as well.
        char c = sequence.cells[k->strip_start + SELECTED_CELL];
        if (c != '*') {
          k->typed_name[k->length++] = c;
          // Half a cell for each character keeps the name centred: four of them move it from 160
          // to 148, and it covers 24 pixels.
          k->name_x -= GLYPH_W / 2;
        }
      }
      break;
    case DELETE_CHARACTER:
      if (k->length > 0) {
        // The byte stays in typed_name; only length says what belongs to the name.
        k->length--;
        k->name_x += GLYPH_W / 2;
      }
      break;
    case MOVE_CHOICE: dialog_move_choice(d, b); break;
    case CONFIRM: return d->choice == 0 ? KEYBOARD_FIRST_CHOICE : KEYBOARD_SECOND_CHOICE;
    }
  }
  return KEYBOARD_GOES_ON;
}
