// The screen's geometry, named once: the screen and the font's cell, the
// browser's list (origin, rows, columns), its scroll bars and tool strip,
// the notice box, and the frame of the dialogs with their footer. Every
// screen draws, reads its input and measures its texts' room from these
// names; positions are pixels of the 320x240 screen.
#pragma once

// The screen: SCREEN_W x SCREEN_H, named by the platform.
#include "platform/platform.h"

// A character of the bitmap font: a cell of 6x9 pixels. Compact text
// narrows a blank before a character without a glyph to 2 pixels.
const int GLYPH_W = 6;
const int GLYPH_H = 9;
const int COMPACT_GAP_W = 2;
// Text sits 2 pixels below the top of its row or line.
const int TEXT_DY = 2;

// The browser's list: ROWS_SHOWN rows of ROW_HEIGHT pixels from LIST_TOP,
// each an icon, a name of at most NAME_CELLS cells and the second column.
const int LIST_TOP = 36;
const int ROW_HEIGHT = 12;
const int ROWS_SHOWN = 15;
const int LIST_BOTTOM_ROW = LIST_TOP + ROW_HEIGHT * (ROWS_SHOWN - 1); // y of the last row
const int CURSOR_BAR_X = 3;
const int CURSOR_BAR_W = 310;
const int ICON_X = 4;
const int ICON_SIDE = 12;   // an icon's picture
const int ICON_STRIDE = 16; // icons lie this far apart in the icon strip
const int NAME_X = 17;
const int NAME_CELLS = 40; // a longer name shows NAME_CELLS - 3 characters and "..."
const int COLUMN_X = 259;  // the second column (sizes, dates, times)
const int HEADING_Y = 26;  // the list's heading and the column's
// The panels of the list and of the second column.
const int LIST_PANEL_X = 3;
const int LIST_PANEL_W = 254;
const int COLUMN_PANEL_X = 258;
const int COLUMN_PANEL_W = 55;
const int PANEL_TOP = 24;
const int PANEL_H = 192;

// The vertical scroll bar: a thumb of at least THUMB_MIN_H pixels on a
// track as high as the panels, which a list that fits fills whole.
const int TRACK_X = 316;
const int TRACK_W = 2;
const int TRACK_TOP = PANEL_TOP;
const int TRACK_H = PANEL_H;
const int TRACK_BOTTOM = TRACK_TOP + TRACK_H;
const int THUMB_MIN_H = 2;
// The horizontal bar under the list: it starts at HBAR_X plus the
// characters the names are scrolled by, and shortens by one pixel for each
// character a name has beyond NAME_CELLS.
const int HBAR_X = 3;
const int HBAR_Y = 220;
const int HBAR_W = 310;
const int HBAR_H = 2;

// The tool strip: one cell of TOOL_CELL_W x TOOL_CELL_H a tool from
// TOOL_STRIP_X (the second row of cells shows a tool waiting for its second
// step), the selected one framed in black.
const int TOOL_STRIP_X = 114;
const int TOOL_STRIP_Y = 4;
const int TOOL_CELL_W = 17;
const int TOOL_CELL_H = 16;
// The strip's picture (a skin's outils.png): TOOL_STRIP_CELLS cells across,
// one more than the tools, in two rows. The browser draws the whole upper
// row on the background as the file holds it, the cell past the tools too.
const int TOOL_STRIP_CELLS = 8;
const int TOOL_STRIP_W = TOOL_STRIP_CELLS * TOOL_CELL_W;
const int TOOL_STRIP_H = 2 * TOOL_CELL_H;

// Figures over the list: the card's space and the folder's total size.
const int CARD_SPACE_X = 239;
const int CARD_SPACE_Y = 3;
const int TOTAL_SIZE_Y = 13;
// The sort arrow beside the heading it sorts by (names or the column).
const int SORT_ARROW_NAME_X = 245;
const int SORT_ARROW_COLUMN_X = 301;
const int SORT_ARROW_SIDE = 7;
// The status line: the folder shown.
const int PATH_X = 4;
const int PATH_Y = 227;
// The part of the screen a browser frame pushes when nothing else changed.
const int LIST_AREA_X = 3;
const int LIST_AREA_Y = 24;
const int LIST_AREA_W = 315;
const int LIST_AREA_H = 198;

// The notice box over the middle of the screen: a black box between white
// lines, a text of at most NOTICE_TEXT_CELLS characters and, for a prompt,
// the picture of a button after it.
const int NOTICE_TOP = 113; // the white line above the box
const int NOTICE_H = 12;    // the black box between the lines
const int NOTICE_TEXT_Y = NOTICE_TOP + 3;
const int NOTICE_BUTTON_Y = NOTICE_TOP + 2;
const int NOTICE_MARGIN_W = 6;     // the box is this much wider than its text
const int NOTICE_BUTTON_ROOM = 16; // what a button adds to the text's width
const int NOTICE_TEXT_CELLS = 50;

// A button's picture: a cell of the button glyphs.
const int BUTTON_GLYPH_SIDE = 10;

// Dialogs: lines of ROW_HEIGHT centred around DIALOG_MIDDLE_Y, on a panel
// DIALOG_PANEL_MARGIN_W wider than its widest line, under a title bar of
// DIALOG_TITLE_H; a line of text may take the screen less a two-pixel
// margin each side (the panel's frame).
const int DIALOG_MIDDLE_Y = 120;
const int DIALOG_TITLE_H = 11;
const int DIALOG_PANEL_MARGIN_W = 4;
const int DIALOG_LINE_ROOM = SCREEN_W - DIALOG_PANEL_MARGIN_W;
const int KEYBOARD_STRIP_W = 306;
// The footer: a panel at the bottom with buttons and their hints.
const int FOOTER_Y = 225;
const int FOOTER_H = 12;
const int FOOTER_BUTTON_Y = FOOTER_Y + 1;
const int FOOTER_TEXT_Y = FOOTER_Y + TEXT_DY;
// A footer's buttons and hints: the first button FOOTER_EDGE_W inside the
// panel, each hint FOOTER_HINT_DX right of its button, FOOTER_GAP_W from a
// hint to the next button, the launcher's two arrows FOOTER_ARROW_DX apart,
// and FOOTER_EDGE_W after the last hint.
const int FOOTER_EDGE_W = 2;
const int FOOTER_HINT_DX = 16;
const int FOOTER_GAP_W = 6;
const int FOOTER_ARROW_DX = 12;
// The pixels of each footer besides its hints: the confirm footer (one
// button and its hint), the keyboard's (three buttons with their hints) and
// the launcher's (two arrows before the clock hint, a button before OK).
const int FOOTER_ONE_HINT_FIXED_W = FOOTER_EDGE_W + FOOTER_HINT_DX + FOOTER_EDGE_W;
const int FOOTER_KEYBOARD_FIXED_W = FOOTER_EDGE_W + 3 * FOOTER_HINT_DX + 2 * FOOTER_GAP_W + FOOTER_EDGE_W;
const int FOOTER_LAUNCHER_FIXED_W =
    FOOTER_EDGE_W + FOOTER_ARROW_DX + FOOTER_HINT_DX + FOOTER_GAP_W + FOOTER_HINT_DX + FOOTER_EDGE_W;
// Where the launcher footer's OK hint begins, after the clock hint, from the
// footer's x.
const int FOOTER_LAUNCHER_OK_DX = FOOTER_EDGE_W + FOOTER_ARROW_DX + FOOTER_HINT_DX + FOOTER_GAP_W + FOOTER_HINT_DX;
// The room of the footers: a footer is at most FOOTER_MAX_W wide, and the
// launcher's OK hint begins at most at x FOOTER_HINT_MAX_X.
const int FOOTER_MAX_W = 255;
const int FOOTER_HINT_MAX_X = 255;

// The settings screen: its title bar a row above the first row, the rows
// ROW_HEIGHT apart.
const int SETTINGS_FIRST_ROW_Y = 54;

// The browser's panels over the list: the logo's, the tools' (the use-tool
// button before the tool strip) and the status line's; the version label
// under the card's space.
const int LOGO_PANEL_X = 3;
const int LOGO_PANEL_Y = 3;
const int LOGO_PANEL_W = 92;
const int LOGO_PANEL_H = 17;
const int LOGO_X = 5;
const int LOGO_Y = 4;
const int LOGO_W = 88;
const int LOGO_H = 15;
const int TOOLS_PANEL_X = 99;
const int TOOLS_PANEL_Y = 3;
const int TOOLS_PANEL_W = 134;
const int TOOLS_PANEL_H = 17;
const int USE_TOOL_BUTTON_X = 101;
const int USE_TOOL_BUTTON_Y = 6;
const int STATUS_PANEL_X = 3;
const int STATUS_PANEL_Y = 226;
const int STATUS_PANEL_W = 314;
const int STATUS_PANEL_H = 11;
const int CARD_SPACE_PANEL_W = 80;
const int FIGURE_PANEL_H = 9; // the card's space and the folder's total size
const int VERSION_LABEL_X = 236;
const int VERSION_LABEL_Y = 15;
const int VERSION_LABEL_W = 19;
const int VERSION_LABEL_H = 5;
