// The room of every message on screen, worked out from the places the
// screens draw them (see text_room.h).
#include "ui/text_room.h"

#include "core/browsing.h"
#include "core/layout.h"
#include "platform/count_of.h"
#include "settings/config.h"
#include "settings/language.h"
#include "ui/settings_rows.h"

#include <stdio.h>
#include <string.h>

namespace {

const int CHAR_WIDTH = GLYPH_W;
// Texts drawn alone on a line may take the screen less a two-pixel margin
// on each side (the frame of their panel).
const int SCREEN_LINE = DIALOG_LINE_ROOM;
// The text of a notice box.
const int NOTICE = NOTICE_TEXT_CELLS * GLYPH_W;
// The list's heading, from the names' x to the end of the list's panel, and
// the second column's heading, from the column's x to its panel's end.
const int LIST_HEADING = LIST_PANEL_X + LIST_PANEL_W - NAME_X;
const int COLUMN_HEADING = COLUMN_PANEL_X + COLUMN_PANEL_W - COLUMN_X;
// The hints of a footer are whole characters: their room is the most whole
// characters a footer of at most FOOTER_MAX_W holds beside its buttons.
const int CONFIRM_FOOTER = (FOOTER_MAX_W - FOOTER_ONE_HINT_FIXED_W) / GLYPH_W * GLYPH_W;
const int KEYBOARD_FOOTER = (FOOTER_MAX_W - FOOTER_KEYBOARD_FIXED_W) / GLYPH_W * GLYPH_W;
// The launcher footer is centred, so its OK hint begins at
// (SCREEN_W - FOOTER_LAUNCHER_FIXED_W) / 2 + FOOTER_LAUNCHER_OK_DX plus half
// the clock hint's width less half its own; it may begin at most at
// FOOTER_HINT_MAX_X, which bounds the clock hint's width less OK's.
const int LAUNCHER_OK_START =
    2 * (FOOTER_HINT_MAX_X - FOOTER_LAUNCHER_OK_DX - (SCREEN_W - FOOTER_LAUNCHER_FIXED_W) / 2);

// The lines of every screen but the settings screen's rows and the tools'
// names: the footers and the notices.
const TextRoom footer_and_notice_rooms[] = {
    // Footers of the dialogs: buttons and hints centred at the bottom.
    {"the confirm footer of the copy, move, delete and overwrite dialogs",
     {MSG_CONFIRM_HINT, NO_MESSAGE, NO_MESSAGE},
     NO_MESSAGE,
     0,
     false,
     CONFIRM_FOOTER},
    {"the keyboard footer (three hints beside their buttons)",
     {MSG_KEY_ADD, MSG_KEY_DEL, MSG_OK},
     NO_MESSAGE,
     0,
     false,
     KEYBOARD_FOOTER},
    {"the launcher footer (clock hint and OK beside their buttons)",
     {MSG_CLOCK, MSG_OK, NO_MESSAGE},
     NO_MESSAGE,
     FOOTER_LAUNCHER_FIXED_W,
     false,
     FOOTER_MAX_W},
    // The footer is centred: where the OK hint begins moves right by half
    // the clock hint's width and left by half its own.
    {"the launcher footer (where the OK hint begins)",
     {MSG_CLOCK, NO_MESSAGE, NO_MESSAGE},
     MSG_OK,
     0,
     false,
     LAUNCHER_OK_START},
    // Notices and tool names in the box over the middle of the screen.
    {"the notice box", {MSG_DELETE_FILE_FAILED, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_DELETE_FOLDER_FAILED, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_COPY_FAILED, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_NEW_FOLDER_FAILED, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_MOVE_FAILED, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_START_FAILED, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_RENAME_FAILED, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_NAME_EMPTY, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_NAME_UNCHANGED, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_FOLDER_EXISTS, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_NO_ROOM, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_PASTE_ELSEWHERE, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_GO_TO_TARGET, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_CHOOSE_PROGRAM, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
    {"the notice box", {MSG_INTO_ITSELF, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, NOTICE},
};

// The lines after the tools' names: the browser's and the dialogs'. Between
// the two tables come the tools' names, one line a row of the tool table
// (each shows in the notice box while the tool is being changed).
const TextRoom browser_and_dialog_rooms[] = {
    // The browser: the list header with two counts of up to 4 digits, " (",
    // ")" and three blanks; the second column's heading, drawn compact.
    {"the header of the file list with 4-digit counts",
     {MSG_FOLDER, MSG_FILES, MSG_FOLDERS},
     NO_MESSAGE,
     14 * CHAR_WIDTH,
     false,
     LIST_HEADING},
    {"the heading of the second column", {MSG_SIZE, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, COLUMN_HEADING},
    {"the heading of the second column", {MSG_DATE, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, COLUMN_HEADING},
    {"the heading of the second column", {MSG_TIME, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, COLUMN_HEADING},
    // Dialog lines: a dialog is as wide as its widest line and its frame.
    {"a dialog line", {MSG_QUIT_QUESTION, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog choice", {MSG_YES, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog choice", {MSG_NO, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog line", {MSG_IN_FOLDER, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog line", {MSG_TO_FOLDER, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog title", {MSG_RUN_PROGRAM, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"the launcher's clock line with 200MHz",
     {MSG_CPU_CLOCK, NO_MESSAGE, NO_MESSAGE},
     NO_MESSAGE,
     7 * CHAR_WIDTH,
     false,
     SCREEN_LINE},
    {"a dialog line", {MSG_WITH_PROGRAM, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog line", {MSG_NEW_NAME, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog line", {MSG_COMMAND, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog line", {MSG_REPLACE, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog line", {MSG_ALREADY_EXISTS, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog choice", {MSG_KEEP_IT, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog choice", {MSG_REPLACE_IT, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog line", {MSG_CREATE_IN, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"a dialog line", {MSG_NAME, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
    {"the settings title", {MSG_SETTINGS, NO_MESSAGE, NO_MESSAGE}, NO_MESSAGE, 0, false, SCREEN_LINE},
};

// The lines of the settings screen's rows, worked out from its row table,
// each with the widest value it can show: one line a row, one a value for a
// row whose values are measured apart (a row's name, a blank and the value),
// and one for each value with a room of its own.
const int SETTINGS_ROOM_CAPACITY = 32;
const int ROOM_CAPACITY = sizeof footer_and_notice_rooms / sizeof footer_and_notice_rooms[0] + TOOL_COUNT +
                          sizeof browser_and_dialog_rooms / sizeof browser_and_dialog_rooms[0] + SETTINGS_ROOM_CAPACITY;
TextRoom rooms[ROOM_CAPACITY];
int room_count = 0; // lines in rooms; 0 until the table is made
int left_out = 0;   // lines the table had no room for

// Where a line of the rows is, in a translator's words: "settings row N",
// then what the row says after it, kept beside the line in wheres. A line
// whose words would pass WHERE_BYTES counts as left out too.
const int WHERE_BYTES = 64;
char wheres[ROOM_CAPACITY][WHERE_BYTES];

TextRoom room(Message first, Message second, int fixed, bool language_name, int pixels) {
  const TextRoom r = {NULL, {first, second, NO_MESSAGE}, NO_MESSAGE, fixed, language_name, pixels};
  return r;
}

// A line added to the table, or counted as left out when the table is full.
void add_room(const TextRoom& r) {
  if (room_count < ROOM_CAPACITY) rooms[room_count++] = r;
  else left_out++;
}

// A line of row number (from 1), whose place reads after the row's own.
void add_row_room(int number, const char* after, TextRoom r) {
  if (room_count < ROOM_CAPACITY) {
    char* where = wheres[room_count];
    if (snprintf(where, WHERE_BYTES, "settings row %d%s%s", number, *after ? " " : "", after) >= WHERE_BYTES) {
      left_out++;
      return;
    }
    r.where = where;
  }
  add_room(r);
}

void make_rooms() {
  for (size_t k = 0; k < count_of(footer_and_notice_rooms); k++) add_room(footer_and_notice_rooms[k]);
  for (int tool = 0; tool < TOOL_COUNT; tool++) {
    TextRoom r = room(tool_message(static_cast<Tool>(tool)), NO_MESSAGE, 0, false, NOTICE);
    r.where = "the tool name box";
    add_room(r);
  }
  for (size_t k = 0; k < count_of(browser_and_dialog_rooms); k++) add_room(browser_and_dialog_rooms[k]);
  const ScreenRow* rows = screen_rows();
  for (int row = 0; row < screen_row_count(); row++) {
    const ScreenRow& r = rows[row];
    const int number = row + 1;
    const Message name = row_name(r);
    if (r.value == VALUE_MESSAGE && !r.sample) {
      for (int v = 0; v < r.message_count; v++)
        add_row_room(number, r.where,
                     r.named ? room(name, r.messages[v], CHAR_WIDTH, false, SCREEN_LINE)
                             : room(r.messages[v], NO_MESSAGE, 0, false, SCREEN_LINE));
      continue;
    }
    const int widest = r.sample ? static_cast<int>(strlen(r.sample)) : r.widest_cells;
    const int fixed = r.value == VALUE_NONE ? 0 : CHAR_WIDTH * (1 + widest);
    add_row_room(number, r.where, room(name, NO_MESSAGE, fixed, r.list == language_list, SCREEN_LINE));
    for (int v = 0; v < r.value_room_count; v++)
      add_row_room(number, r.value_rooms[v].where,
                   room(r.value_rooms[v].message, NO_MESSAGE, 0, false, CHAR_WIDTH * widest));
  }
}

// Pixels of message n's text, 0 for no message.
int message_width(Message n, const size_t* lengths, int message_count) {
  return n >= 0 && n < message_count ? CHAR_WIDTH * static_cast<int>(lengths[n]) : 0;
}

} // namespace

const TextRoom* text_rooms() {
  if (room_count == 0) make_rooms();
  return rooms;
}

int text_room_count() {
  text_rooms();
  return room_count;
}

int text_rooms_left_out() {
  text_rooms();
  return left_out;
}

int text_room_used(const TextRoom& line, const size_t* lengths, int message_count, size_t language_name) {
  int used = line.fixed - message_width(line.minus, lengths, message_count);
  for (int k = 0; k < 3; k++) used += message_width(line.messages[k], lengths, message_count);
  if (line.language_name) used += CHAR_WIDTH * static_cast<int>(language_name);
  return used;
}

bool message_is_drawn(Message n) { return n >= 0 && n < MESSAGE_COUNT && n != MSG_UNUSED_18 && n != MSG_UNUSED_62; }
