// Modal dialogs: framed boxes cut from the skin's tiles, the layout rule, the
// composition of a dialog's static picture, its per-frame drawing and the
// reading of its button presses; and the two dialogs that stand by
// themselves, the overwrite and quit confirmations.
#pragma once

#include "core/layout.h"
#include "platform/buttons.h"

#include <SDL.h>
#include <stdint.h>

const int DIALOG_MAX_LINES = 13;

enum DialogFooter {
  FOOTER_NONE,     // the quit confirmation
  FOOTER_ONE_HINT, // validate button and the confirm hint
  FOOTER_KEYBOARD, // insert, delete and validate buttons with their hints
  FOOTER_LAUNCHER  // left and right arrows with the clock hint, validate with OK
};

const int NO_STRIP = -1; // a dialog without a keyboard strip

struct Dialog {
  const char* lines[DIALOG_MAX_LINES]; // line 0 the title; the last two the choices
  int n;                               // number of lines
  DialogFooter footer;
  int strip_line; // line of the keyboard strip (306 pixels wide), or NO_STRIP
  // Layout, worked out once when the dialog opens.
  int x[DIALOG_MAX_LINES]; // x of each line
  int width;               // panel width W
  int panel_x;             // panel x X
  int title_y;             // title y T
  int choice;              // highlighted choice: 0 first, 1 second
  bool in_queue;           // this frame is drawn; its pending events are being handled
  bool owns_notice;        // the notice is the dialog's: it ends when the dialog returns
  Dialog() : owns_notice(false) {}
  // Whatever way a dialog returns, its notice ends with it: the browser
  // shows none of it (and a prompt it showed before ends by its own rule).
  ~Dialog();
};

// Frames a rectangle of a tile: copies it to the same place of the target
// and draws black one-pixel lines just outside its four sides.
void draw_tile_box(SDL_Surface* tile, SDL_Surface* target, int x, int y, int w, int h);

// Opens a dialog: sets its lines, works out the layout, composes its static
// picture on the canvas, and asks the browser for a full update on return.
// strip_line is the line of a keyboard strip, or NO_STRIP. clear_notice ends any
// notice (and the time of a prompt), now and again when the dialog returns
// (every dialog but the quit confirmation).
void dialog_open(Dialog* d, const char* const* lines, int n, DialogFooter footer, int strip_line, bool clear_notice);
// Composes the dialog's static picture on the canvas again (after a nested
// dialog used the canvas).
void dialog_compose(const Dialog* d);
// Draws one frame's picture without pushing it: canvas, choice bar, lines.
void dialog_draw(const Dialog* d);
// Draws the notice the dialog set (note_code, a message), if any, and ends it
// once its time is over. A dialog that leaves the notice alone (the quit
// confirmation) shows none of it.
void dialog_draw_notice(const Dialog* d);
// Pushes the whole screen.
void dialog_push();
// Moves the highlight between the two choices: DOWN to the second, UP to the
// first; other buttons leave it.
void dialog_move_choice(Dialog* d, int button);
// What dialog_next_event took when it was no button-down.
const int DIALOG_QUEUE_EMPTY = -1; // no event pending: the frame ends
const int DIALOG_OTHER_EVENT = -2; // an event other than a button-down
// Takes the next pending event; UP and DOWN move the highlight between the
// two choices. Returns the button of a button-down, DIALOG_OTHER_EVENT for
// any other event, DIALOG_QUEUE_EMPTY when the queue is empty.
int dialog_next_event(Dialog* d);
// Runs frames (draw, notice, push, then every pending event in queue order)
// until the confirm button is pressed; returns the highlighted choice. After
// a failed action the caller calls it again, and the events still pending in
// the same frame are handled next.
int dialog_wait(Dialog* d, Button confirm_button);
// y of line k.
inline int dialog_line_y(const Dialog* d, int k) { return d->title_y + TEXT_DY + ROW_HEIGHT * k; }

int confirm_overwrite(const char* path, const char* name);
int confirm_quit();
