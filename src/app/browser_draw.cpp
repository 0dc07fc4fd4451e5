// Drawing of the browser frame: path, counts, tool bar, card figures, column
// heading, sort arrow, cursor bar, scroll bars, the rows of the list, and the
// tool name, prompt and notice boxes, which share one place.
#include "app/browser.h"

#include "core/browsing.h"
#include "core/frame.h"
#include "core/layout.h"
#include "core/pixels.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "device/stats.h"
#include "model/entries.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "ui/draw.h"

#include <stdio.h>

namespace {
// Widths of the horizontal bar for a longest name of n bytes (names hold at
// most 255 bytes) and heights of the vertical thumb for n entries.
uint16_t hbar_widths[256];
uint8_t vthumb_heights[ENTRY_CAPACITY + 1];

char text_buffer[256]; // header and figures are formatted here
} // namespace

int hbar_width(int32_t longest_name) {
  if (longest_name < 0) longest_name = 0;
  if (longest_name > 255) longest_name = 255;
  return hbar_widths[longest_name];
}

int vthumb_height(int32_t count) {
  if (count < 0) count = 0;
  if (count > ENTRY_CAPACITY) count = ENTRY_CAPACITY;
  return vthumb_heights[count];
}

void build_browser_tables() {
  for (int n = 0; n < 256; n++)
    hbar_widths[n] = static_cast<uint16_t>(n <= NAME_CELLS ? HBAR_W : HBAR_W - (n - NAME_CELLS));
  // The thumb is the track less a pixel for each entry beyond the rows shown.
  for (int n = 0; n <= ENTRY_CAPACITY; n++) {
    const int h = TRACK_H - (n - ROWS_SHOWN);
    vthumb_heights[n] = static_cast<uint8_t>(n <= ROWS_SHOWN ? TRACK_H : (h > THUMB_MIN_H ? h : THUMB_MIN_H));
  }
}

int cursor_bar_y() { return LIST_TOP + ROW_HEIGHT * (browser_view.cursor - browser_view.first_visible); }

int hthumb_x() { return HBAR_X + static_cast<int>(browser_view.name_offset); }

int32_t vthumb_step(int32_t count) {
  // The thumb's run (the track less the smallest thumb) spread over the
  // rows the list scrolls by; a list that scrolls by fewer rows moves the
  // thumb a pixel a row.
  const int32_t rows = count - (ROWS_SHOWN - 1);
  const int32_t run = TRACK_H - THUMB_MIN_H;
  return rows <= run ? 65536 : (run << 16) / rows;
}

int vthumb_y() {
  // The thumb moves by whole steps of 16.16 pixels from where it was put:
  // the track's top, or its end when the cursor went round to the last
  // entry, so that a list scrolled back by rows lands where it began.
  const BrowserView& v = browser_view;
  const int32_t count = entries.count;
  const int32_t step = vthumb_step(count);
  const int32_t position =
      v.thumb_from_end ? ((TRACK_BOTTOM - vthumb_height(count)) << 16) - (count - ROWS_SHOWN - v.first_visible) * step
                       : (TRACK_TOP << 16) + v.first_visible * step;
  return static_cast<uint8_t>(position >> 16);
}

void draw_entry_name(const char* name, int x, int y, int32_t length, int row) {
  uint32_t offset = browser_view.name_offset;
  if (length < 0 || offset >= static_cast<uint32_t>(length)) return;
  uint32_t rest = static_cast<uint32_t>(length) - offset;
  const unsigned char* visible = reinterpret_cast<const unsigned char*>(name) + offset;
  const uint32_t dotted = NAME_CELLS - 3; // characters before the "..." of a longer name
  uint32_t cells = rest <= static_cast<uint32_t>(NAME_CELLS) ? rest : dotted;
  for (uint32_t k = 0; k < cells; k++)
    if (glyph_x[visible[k]] != BLANK_GLYPH_X)
      blit_rect(skin.font, screen, glyph_x[visible[k]], row, x + GLYPH_W * static_cast<int>(k), y, GLYPH_W, GLYPH_H);
  if (rest > static_cast<uint32_t>(NAME_CELLS))
    for (int k = static_cast<int>(dotted); k < NAME_CELLS; k++)
      blit_rect(skin.font, screen, glyph_x[static_cast<unsigned char>('.')], row, x + GLYPH_W * k, y, GLYPH_W, GLYPH_H);
}

namespace {

// Colour row of a name, by what the tool waiting for its second step asks
// for: a target folder for a paste (green where allowed, grey in the folder
// of the recording), a program (programs green, folders white, the rest
// grey); otherwise the entry's mark.
int name_row(int32_t e) {
  const ToolState& t = tool_state;
  const Prompt waiting = t.clip_pending ? tool_row(t.tool).second_step : PROMPT_NONE;
  if (waiting == PROMPT_GO_TO_TARGET) return t.clip_dir == current_path ? ROW_GREY : ROW_GREEN;
  if (waiting == PROMPT_CHOOSE_PROGRAM) {
    if (entries.kind[e] == kind_folder) return ROW_WHITE;
    if (entries.icon[e] == icon_program || entries.icon[e] == icon_utility) return ROW_GREEN;
    return ROW_GREY;
  }
  return entries.mark[e] == MARK_SET ? ROW_RED : ROW_WHITE;
}

void draw_second_column(int32_t e, int y) {
  switch (settings.column_2) {
  case COLUMN_SIZE:
    if (entries.kind[e] == kind_file || (entries.kind[e] == kind_folder && settings.folder_size != 0)) {
      // Sizes are unsigned: a file of 2 to 4 GiB shows its size as it is.
      snprintf(text_buffer, sizeof text_buffer, "%lu", static_cast<unsigned long>(entries.size[e]));
      draw_text_compact(screen, text_buffer, COLUMN_X, y, entries.kind[e] == kind_file ? ROW_WHITE : ROW_GREY);
    }
    break;
  case COLUMN_DATE: draw_text_compact(screen, entries.date_text[e], COLUMN_X, y, ROW_WHITE); break;
  default: draw_text_compact(screen, entries.time_text[e], COLUMN_X, y, ROW_WHITE); break;
  }
}

void draw_sort_arrow() {
  int cell_x = 0, cell_y = 0, x = 0;
  // The arrows' picture: up, then down, across; the size arrows' second
  // row stands for the date and time columns.
  const int down = SORT_ARROW_SIDE, not_size = settings.column_2 == COLUMN_SIZE ? 0 : SORT_ARROW_SIDE;
  switch (settings.sort) {
  case name_ascending:
    cell_x = 0;
    cell_y = 0;
    x = SORT_ARROW_NAME_X;
    break;
  case size_ascending:
    cell_x = 0;
    cell_y = not_size;
    x = SORT_ARROW_COLUMN_X;
    break;
  case name_descending:
    cell_x = down;
    cell_y = 0;
    x = SORT_ARROW_NAME_X;
    break;
  case size_descending:
    cell_x = down;
    cell_y = not_size;
    x = SORT_ARROW_COLUMN_X;
    break;
  default: return;
  }
  blit_rect(skin.sort_arrows, screen, cell_x, cell_y, x, HEADING_Y, SORT_ARROW_SIDE, SORT_ARROW_SIDE);
}

} // namespace

void compose_browser_background() {
  SDL_Surface* back = skin.background;
  if (!back) return;
  draw_header_panel(back, LIST_PANEL_X, PANEL_TOP, LIST_PANEL_W, PANEL_H);
  draw_header_panel(back, COLUMN_PANEL_X, PANEL_TOP, COLUMN_PANEL_W, PANEL_H);
  draw_panel(back, LOGO_PANEL_X, LOGO_PANEL_Y, LOGO_PANEL_W, LOGO_PANEL_H); // behind the logo
  blit_rect(skin.logo, back, 0, 0, LOGO_X, LOGO_Y, LOGO_W, LOGO_H);
  draw_button_glyph(back, settings.button_navigate, ICON_X, PANEL_TOP + 1);
  draw_panel(back, STATUS_PANEL_X, STATUS_PANEL_Y, STATUS_PANEL_W, STATUS_PANEL_H); // the status line
  draw_panel(back, TRACK_X, TRACK_TOP, TRACK_W, TRACK_H);
  draw_panel(back, HBAR_X, HBAR_Y, HBAR_W, HBAR_H);
  // The tools, with the use-tool button before them.
  draw_panel(back, TOOLS_PANEL_X, TOOLS_PANEL_Y, TOOLS_PANEL_W, TOOLS_PANEL_H);
  draw_button_glyph(back, settings.button_use_tool, USE_TOOL_BUTTON_X, USE_TOOL_BUTTON_Y);
  blit_rect(skin.tools, back, 0, 0, TOOL_STRIP_X, TOOL_STRIP_Y, TOOL_STRIP_W, TOOL_CELL_H); // the strip's upper row
  draw_panel(back, CARD_SPACE_X - 1, CARD_SPACE_Y - 1, CARD_SPACE_PANEL_W, FIGURE_PANEL_H);
  draw_panel(back, COLUMN_PANEL_X, TOTAL_SIZE_Y - 1, COLUMN_PANEL_W, FIGURE_PANEL_H);
  blit_rect(skin.version_label, back, 0, 0, VERSION_LABEL_X, VERSION_LABEL_Y, VERSION_LABEL_W, VERSION_LABEL_H);
}

void draw_browser_frame() {
  follow_listing();
  const BrowserView& v = browser_view;
  const ToolState& t = tool_state;
  blit_rect(skin.background, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  draw_text(screen, current_path.c_str(), PATH_X, PATH_Y, ROW_WHITE);
  snprintf(text_buffer, sizeof text_buffer, "%s (%d %s %d %s)", message(MSG_FOLDER), entries.file_count,
           message(MSG_FILES), entries.folder_count, message(MSG_FOLDERS));
  draw_text(screen, text_buffer, NAME_X, HEADING_Y, ROW_WHITE);

  const int cell = tool_row(t.tool).strip_cell;
  const int tool_x = TOOL_STRIP_X + TOOL_CELL_W * cell;
  fill_rect(screen, tool_x - 1, TOOL_STRIP_Y - 1, TOOL_CELL_W + 1, TOOL_CELL_H + 1, black());
  blit_rect(skin.tools, screen, TOOL_CELL_W * cell, TOOL_CELL_H * t.clip_pending, tool_x, TOOL_STRIP_Y, TOOL_CELL_W,
            TOOL_CELL_H);

  snprintf(text_buffer, sizeof text_buffer, "%sMo/%sMo", format_count(card_free_mb).c_str(),
           format_count(card_total_mb).c_str());
  draw_text_compact(screen, text_buffer, CARD_SPACE_X, CARD_SPACE_Y, ROW_WHITE);
  snprintf(text_buffer, sizeof text_buffer, "%dKo", static_cast<int>(entries.total_size / 1024));
  draw_text_compact(screen, text_buffer, COLUMN_X, TOTAL_SIZE_Y, ROW_WHITE);
  draw_text_compact(screen, message(column_message(settings.column_2)), COLUMN_X, HEADING_Y, ROW_WHITE);
  draw_sort_arrow();

  fill_rect(screen, CURSOR_BAR_X, cursor_bar_y(), CURSOR_BAR_W, ROW_HEIGHT, black());
  fill_rect(screen, hthumb_x(), HBAR_Y, hbar_width(entries.longest_file_name), HBAR_H, white());
  fill_rect(screen, TRACK_X, vthumb_y(), TRACK_W, vthumb_height(entries.count), white());

  int32_t rows = entries.count < ROWS_SHOWN ? entries.count : ROWS_SHOWN;
  for (int32_t k = v.first_visible; k < v.first_visible + rows && k < entries.count; k++) {
    int32_t e = display_order[k];
    int y = LIST_TOP + ROW_HEIGHT * (k - v.first_visible);
    blit_rect(skin.icons, screen, 0, ICON_STRIDE * entries.icon[e], ICON_X, y, ICON_SIDE, ICON_SIDE);
    if (k >= FIRST_CONTENT_ENTRY) draw_second_column(e, y + TEXT_DY);
    draw_entry_name(entries.name[e].c_str(), NAME_X, y + TEXT_DY, entries.name_length[e], name_row(e));
  }

  if (browser_loop.tool_hint) show_notice_box(screen, tool_message(t.tool), NO_BUTTON);
  if (prompt != PROMPT_NONE) {
    show_notice_box(screen, prompt_message(prompt), static_cast<Button>(settings.button_use_tool));
    if (note_time_over()) prompt = PROMPT_NONE;
  }
  if (note_code != NO_MESSAGE) show_notice_box(screen, note_code, NO_BUTTON);
  expire_note();
}
