// Modal dialogs: the layout rule, the composition on the canvas, the frame,
// the footers, and the overwrite and quit confirmations.
#include "ui/dialog.h"

#include "core/frame.h"
#include "core/layout.h"
#include "core/pixels.h"
#include "core/settings_record.h"
#include "platform/count_of.h"
#include "platform/platform.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "ui/draw.h"

#include <string.h>

#include <string>

// Shows a modal dialog in two stages: dialog_open works out the layout and composes backdrop,
// panels and footer on skin.canvas, then dialog_draw copies that canvas to the screen for a frame
// and adds the choice bar and the text. dialog_wait repeats such frames and feeds pending events
// to the highlight until the confirm button arrives. The canvas is shared, so a dialog that opens
// another one must call dialog_compose before its own next frame. The two confirmations at the end
// go through the whole path: lines, open, wait, result.
void draw_tile_box(SDL_Surface* tile, SDL_Surface* target, int x, int y, int w, int h) {
  blit_rect(tile, target, x, y, x, y, w, h);
  Uint32 black_colour = SDL_MapRGB(screen->format, 0, 0, 0);
  fill_rect(target, x - 1, y, 1, h, black_colour);
  fill_rect(target, x + w, y, 1, h, black_colour);
  fill_rect(target, x, y - 1, w, 1, black_colour);
  fill_rect(target, x, y + h, w, 1, black_colour);
}

namespace {

// A footer of width f, centred; returns its x.
int footer_panel(int f) {
  const int fx = centred_x(f);
  draw_tile_box(skin.panel_tile, skin.canvas, fx, FOOTER_Y, f, FOOTER_H);
  return fx;
}

// Footers are centred at the bottom of the screen. A hint too long for the
// screen stays centred and is clipped at its edges.
void compose_footer(DialogFooter footer) {
  SDL_Surface* canvas = skin.canvas;
  // FOOTER_NONE matches no branch, so nothing is drawn over the backdrop. In the others
  // footer_panel runs first, since the glyphs and texts go on top of its tile and take their x
  // from it.
  if (footer == FOOTER_ONE_HINT) {
    const int fx = footer_panel(text_width(message(MSG_CONFIRM_HINT)) + FOOTER_ONE_HINT_FIXED_W);
    draw_button_glyph(canvas, settings.button_validate, fx + FOOTER_EDGE_W, FOOTER_BUTTON_Y);
    draw_text(canvas, message(MSG_CONFIRM_HINT), fx + FOOTER_EDGE_W + FOOTER_HINT_DX, FOOTER_TEXT_Y, ROW_WHITE);
  } else if (footer == FOOTER_KEYBOARD) {
    const char* hints[3] = {message(MSG_KEY_ADD), message(MSG_KEY_DEL), message(MSG_OK)};
    const int buttons[3] = {settings.button_change_tool, settings.button_select_file, settings.button_validate};
    // p is a running x: the panel needs the sum of all three hints before it can be centred, then
    // p walks from its inner left edge, one button and hint at a time.
    int p = footer_panel(text_width(hints[0]) + text_width(hints[1]) + text_width(hints[2]) + FOOTER_KEYBOARD_FIXED_W) +
            FOOTER_EDGE_W;
    for (int k = 0; k < 3; k++) {
      draw_button_glyph(canvas, buttons[k], p, FOOTER_BUTTON_Y);
      draw_text(canvas, hints[k], p + FOOTER_HINT_DX, FOOTER_TEXT_Y, ROW_WHITE);
      p += FOOTER_HINT_DX + text_width(hints[k]) + FOOTER_GAP_W;
    }
  } else if (footer == FOOTER_LAUNCHER) {
    const int clock_w = text_width(message(MSG_CLOCK));
    const int fx = footer_panel(clock_w + text_width(message(MSG_OK)) + FOOTER_LAUNCHER_FIXED_W);
    const int clock_x = fx + FOOTER_EDGE_W + FOOTER_ARROW_DX + FOOTER_HINT_DX;
    draw_glyph_cell(canvas, GLYPH_LEFT_X, fx + FOOTER_EDGE_W, FOOTER_BUTTON_Y);
    draw_glyph_cell(canvas, GLYPH_RIGHT_X, fx + FOOTER_EDGE_W + FOOTER_ARROW_DX, FOOTER_BUTTON_Y);
    draw_text(canvas, message(MSG_CLOCK), clock_x, FOOTER_TEXT_Y, ROW_WHITE);
    draw_button_glyph(canvas, settings.button_validate, clock_x + clock_w + FOOTER_GAP_W, FOOTER_BUTTON_Y);
    // FOOTER_LAUNCHER_OK_DX covers every fixed width left of the OK text, so only the clock hint's
    // own width, which changes with the language, is added.
    draw_text(canvas, message(MSG_OK), fx + FOOTER_LAUNCHER_OK_DX + clock_w, FOOTER_TEXT_Y, ROW_WHITE);
  }
}

} // namespace

void dialog_compose(const Dialog* d) {
  blit_rect(skin.backdrop, skin.canvas, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  draw_tile_box(skin.header_tile, skin.canvas, d->panel_x, d->title_y, d->width, DIALOG_TITLE_H);
  draw_tile_box(skin.panel_tile, skin.canvas, d->panel_x, d->title_y + ROW_HEIGHT, d->width, ROW_HEIGHT * (d->n - 1));
  compose_footer(d->footer);
}

Dialog::~Dialog() {
  if (owns_notice) end_notice();
}

void dialog_open(Dialog* d, const char* const* lines, int n, DialogFooter footer, int strip_line, bool clear_notice) {
  full_update_done = 0;
  d->strip_line = strip_line;
  d->owns_notice = clear_notice;
  if (clear_notice) end_notice();
  // Lines past the limit are dropped, and the choices are then the last two of those kept.
  d->n = n < DIALOG_MAX_LINES ? n : DIALOG_MAX_LINES;
  d->footer = footer;
  d->choice = 0;
  d->in_queue = false;
  int widest = 0;
  for (int k = 0; k < d->n; k++) {
    // Only the pointers are copied: the array passed in may go away after the call, but its texts
    // must live as long as the dialog is drawn.
    d->lines[k] = lines[k];
    // The strip line counts with its fixed width whatever its text is, so it may be NULL.
    int w = k == d->strip_line ? KEYBOARD_STRIP_W : text_width(lines[k]);
    d->x[k] = centred_x(w);
    if (w > widest) widest = w;
  }
  d->width = widest > 0 ? widest + DIALOG_PANEL_MARGIN_W : 0;
  d->panel_x = centred_x(d->width);
  // The product is taken before the halving, so an odd count keeps its half row: 3 lines start one
  // and a half rows above the middle.
  d->title_y = DIALOG_MIDDLE_Y - ROW_HEIGHT * d->n / 2;
  dialog_compose(d);
}

void dialog_draw(const Dialog* d) {
  blit_rect(skin.canvas, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  fill_rect(screen, d->panel_x, d->title_y + ROW_HEIGHT * (d->n - 2 + d->choice), d->width, ROW_HEIGHT, black());
  for (int k = 0; k < d->n; k++)
    if (d->lines[k] && k != d->strip_line) draw_text(screen, d->lines[k], d->x[k], dialog_line_y(d, k), ROW_WHITE);
}

void dialog_draw_notice(const Dialog* d) {
  if (note_code != NO_MESSAGE) {
    if (d->owns_notice) show_notice_box(screen, note_code, NO_BUTTON);
    // The note's time runs on even when this dialog does not show it.
    expire_note();
  }
}

void dialog_push() { platform_update_rect(screen, 0, 0, 0, 0); }

void dialog_move_choice(Dialog* d, int button) {
  if (button == BUTTON_DOWN && d->choice == 0) d->choice = 1;
  else if (button == BUTTON_UP && d->choice == 1) d->choice = 0;
}

int dialog_next_event(Dialog* d) {
  if (!platform_poll_event(&event_record)) return DIALOG_QUEUE_EMPTY;
  if (event_record.type != SDL_JOYBUTTONDOWN) return DIALOG_OTHER_EVENT;
  // A button number is an unsigned byte in SDL, so it cannot be mistaken for the two negative
  // results.
  int b = event_record.jbutton.button;
  dialog_move_choice(d, b);
  return b;
}

int dialog_wait(Dialog* d, Button confirm_button) {
  for (;;) {
    if (!d->in_queue) {
      dialog_draw(d);
      dialog_draw_notice(d);
      dialog_push();
      // Set only once the frame is pushed, and cleared only by an empty queue. Returning on the
      // confirm button leaves it true, which is why a second call goes on with the pending events
      // before it draws again.
      d->in_queue = true;
    }
    int b = dialog_next_event(d);
    if (b == DIALOG_QUEUE_EMPTY) d->in_queue = false;
    if (b == confirm_button) return d->choice;
  }
}

int confirm_overwrite(const char* path, const char* name) {
  size_t path_length = strlen(path), name_length = strlen(name);
  // Cuts the name off the end of the path and keeps the slash: "/a/b.txt" with "b.txt" is 8 - 5 =
  // 3 characters, "/a/". A name longer than the path gives an empty folder instead of a wrapped
  // length. The string must outlive the dialog, whose lines point into it.
  std::string folder(path, path_length >= name_length ? path_length - name_length : 0);
  const char* lines[] = {message(MSG_REPLACE),        name,
                         message(MSG_IN_FOLDER),      folder.c_str(),
                         message(MSG_ALREADY_EXISTS), message(MSG_KEEP_IT),
                         message(MSG_REPLACE_IT)};
  Dialog d;
  dialog_open(&d, lines, static_cast<int>(count_of(lines)), FOOTER_ONE_HINT, NO_STRIP, true);
  // The first choice keeps the file and is highlighted at the start, so confirming at once returns
  // 0.
  return dialog_wait(&d, static_cast<Button>(settings.button_validate)) == 1 ? 1 : 0;
}

int confirm_quit() {
  const char* lines[] = {message(MSG_QUIT_QUESTION), message(MSG_YES), message(MSG_NO)};
  Dialog d;
  dialog_open(&d, lines, static_cast<int>(count_of(lines)), FOOTER_NONE, NO_STRIP, false);
  // Here Yes is the first choice, so choice 0 becomes the result 1; START confirms, not the
  // validate button from the settings.
  return dialog_wait(&d, BUTTON_START) == 0 ? 1 : 0;
}
