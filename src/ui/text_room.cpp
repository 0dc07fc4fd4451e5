// The room of every message on screen, worked out from the places the
// screens draw them (see text_room.h).
#include "ui/text_room.h"

namespace {

const int CHAR_WIDTH = 6;
// Texts drawn alone on a line may take the screen less a two-pixel margin
// on each side (the frame of their panel).
const int SCREEN_LINE = 316;
// A notice box holds 50 characters of text.
const int NOTICE = 300;

} // namespace

const TextRoom text_rooms[] = {
    // Footers of the dialogs: buttons and hints centred at the bottom.
    {"the confirm footer of the copy, move, delete and overwrite dialogs", {44, -1, -1}, -1, 0, false, 234},
    {"the keyboard footer (three hints beside their buttons)", {54, 55, 56}, -1, 0, false, 186},
    {"the launcher footer (clock hint and OK beside their buttons)", {48, 56, -1}, -1, 54, false, 255},
    // The footer is centred: where the OK hint begins moves right by half
    // the clock hint's width and left by half its own; it must begin left
    // of x 256.
    {"the launcher footer (where the OK hint begins)", {48, -1, -1}, 56, 0, false, 140},
    // Notices and tool names in the box over the middle of the screen.
    {"the notice box", {20, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {21, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {41, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {42, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {43, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {47, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {51, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {52, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {53, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {65, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {66, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {67, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {68, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {69, -1, -1}, -1, 0, false, NOTICE},
    {"the notice box", {70, -1, -1}, -1, 0, false, NOTICE},
    // Tool names show in the notice box while the tool is being changed.
    {"the tool name box", {11, -1, -1}, -1, 0, false, NOTICE},
    {"the tool name box", {12, -1, -1}, -1, 0, false, NOTICE},
    {"the tool name box", {13, -1, -1}, -1, 0, false, NOTICE},
    {"the tool name box", {14, -1, -1}, -1, 0, false, NOTICE},
    {"the tool name box", {15, -1, -1}, -1, 0, false, NOTICE},
    {"the tool name box", {16, -1, -1}, -1, 0, false, NOTICE},
    {"the tool name box", {17, -1, -1}, -1, 0, false, NOTICE},
    // The browser: the list header from x 17 to the panel's end at 257,
    // with two counts of up to 4 digits, " (", ")" and three blanks; the
    // second column's heading, drawn compact from x 259 to its panel's end.
    {"the header of the file list with 4-digit counts", {0, 1, 2}, -1, 14 * CHAR_WIDTH, false, 240},
    {"the heading of the second column", {3, -1, -1}, -1, 0, false, 54},
    {"the heading of the second column", {4, -1, -1}, -1, 0, false, 54},
    {"the heading of the second column", {5, -1, -1}, -1, 0, false, 54},
    // Dialog lines: a dialog is as wide as its widest line and its frame.
    {"a dialog line", {8, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog choice", {9, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog choice", {10, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog line", {19, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog line", {40, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog title", {45, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"the launcher's clock line with 200MHz", {46, -1, -1}, -1, 7 * CHAR_WIDTH, false, SCREEN_LINE},
    {"a dialog line", {49, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog line", {50, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog line", {57, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog line", {58, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog line", {59, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog choice", {60, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog choice", {61, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog line", {63, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"a dialog line", {64, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"the settings title", {22, -1, -1}, -1, 0, false, SCREEN_LINE},
    // Settings rows with the widest value each can show.
    {"settings row 1 with the clock 200", {23, -1, -1}, -1, 4 * CHAR_WIDTH, false, SCREEN_LINE},
    {"settings row 2 with the delay 100", {24, -1, -1}, -1, 4 * CHAR_WIDTH, false, SCREEN_LINE},
    {"settings row 3 with the gamma 2.009999", {25, -1, -1}, -1, 9 * CHAR_WIDTH, false, SCREEN_LINE},
    {"settings row 4", {26, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"settings row 4", {27, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"settings row 4", {28, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"settings row 4", {29, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"settings row 4", {30, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"settings row 5 with the column name", {31, 3, -1}, -1, CHAR_WIDTH, false, SCREEN_LINE},
    {"settings row 5 with the column name", {31, 4, -1}, -1, CHAR_WIDTH, false, SCREEN_LINE},
    {"settings row 5 with the column name", {31, 5, -1}, -1, CHAR_WIDTH, false, SCREEN_LINE},
    {"settings row 6", {32, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"settings row 6", {33, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"settings row 7 with the longest language name", {34, -1, -1}, -1, CHAR_WIDTH, true, SCREEN_LINE},
    // Skin names of up to 16 characters.
    {"settings row 8 with a skin name", {35, -1, -1}, -1, 17 * CHAR_WIDTH, false, SCREEN_LINE},
    {"settings row 9 with the date format", {36, -1, -1}, -1, 11 * CHAR_WIDTH, false, SCREEN_LINE},
    // The screen is laid out for a date format of ten characters after the
    // row's name: a longer one runs past the panel.
    {"settings row 9 (the date format, day first)", {6, -1, -1}, -1, 0, false, 10 * CHAR_WIDTH},
    {"settings row 9 (the date format, month first)", {7, -1, -1}, -1, 0, false, 10 * CHAR_WIDTH},
    {"settings row 10", {37, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"settings row 11", {38, -1, -1}, -1, 0, false, SCREEN_LINE},
    {"settings row 12", {39, -1, -1}, -1, 0, false, SCREEN_LINE},
};
const int text_room_count = static_cast<int>(sizeof text_rooms / sizeof text_rooms[0]);

namespace {

// Pixels of message n's text, 0 for no message.
int message_width(int n, const size_t* lengths, int message_count) {
  return n >= 0 && n < message_count ? CHAR_WIDTH * static_cast<int>(lengths[n]) : 0;
}

} // namespace

int text_room_used(const TextRoom& line, const size_t* lengths, int message_count, size_t language_name) {
  int used = line.fixed - message_width(line.minus, lengths, message_count);
  for (int k = 0; k < 3; k++) used += message_width(line.messages[k], lengths, message_count);
  if (line.language_name) used += CHAR_WIDTH * static_cast<int>(language_name);
  return used;
}

bool message_is_drawn(int n) { return n >= 0 && n <= 70 && n != 18 && n != 62; }
