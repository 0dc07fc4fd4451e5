// Drawing of the browser frame: path, counts, tool bar, card figures, column
// heading, sort arrow, cursor bar, scroll bars, the rows of the list, and the
// tool name, prompt and notice boxes, which share one place.
#include "app/browser.h"

#include "app/program.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "core/pixels.h"
#include "core/settings_record.h"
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
  for (int n = 0; n < 256; n++) hbar_widths[n] = static_cast<uint16_t>(n <= 40 ? 310 : 350 - n);
  for (int n = 0; n <= ENTRY_CAPACITY; n++) vthumb_heights[n] = static_cast<uint8_t>(n <= 15 ? 192 : (207 - n > 2 ? 207 - n : 2));
}

void draw_entry_name(const char* name, int x, int y, int32_t length, int row) {
  uint32_t offset = browser_view.name_offset;
  if (length < 0 || offset >= static_cast<uint32_t>(length)) return;
  uint32_t rest = static_cast<uint32_t>(length) - offset;
  const unsigned char* visible = reinterpret_cast<const unsigned char*>(name) + offset;
  uint32_t cells = rest <= 40 ? rest : 37;
  for (uint32_t k = 0; k < cells; k++)
    if (glyph_x[visible[k]]) blit_rect(skin.font, screen, glyph_x[visible[k]], row, x + 6 * static_cast<int>(k), y, 6, 9);
  if (rest > 40)
    for (int k = 37; k < 40; k++) blit_rect(skin.font, screen, glyph_x[static_cast<unsigned char>('.')], row, x + 6 * k, y, 6, 9);
}

namespace {

// Colour row of a name: pending paste (green where allowed, grey in the
// folder of the recording), pending program choice (programs green, folders
// white, the rest grey), or the entry's mark.
int name_row(int32_t e) {
  const ToolState& t = tool_state;
  if (t.clip_pending && (t.tool == TOOL_CUT || t.tool == TOOL_COPY)) return t.clip_dir == current_path ? ROW_GREY : ROW_GREEN;
  if (t.clip_pending && t.tool == TOOL_LAUNCH) {
    if (entries.kind[e] == kind_folder) return ROW_WHITE;
    if (entries.icon[e] == icon_program || entries.icon[e] == icon_utility) return ROW_GREEN;
    return ROW_GREY;
  }
  return entries.mark[e] == MARK_SET ? ROW_RED : ROW_WHITE;
}

void draw_second_column(int32_t e, int y) {
  switch (settings.column_2) {
  case 0:
    if (entries.kind[e] == kind_file || (entries.kind[e] == kind_folder && settings.folder_size != 0)) {
      // Sizes are unsigned: a file of 2 to 4 GiB shows its size as it is.
      snprintf(text_buffer, sizeof text_buffer, "%lu", static_cast<unsigned long>(entries.size[e]));
      draw_text_compact(screen, text_buffer, 259, y, entries.kind[e] == kind_file ? ROW_WHITE : ROW_GREY);
    }
    break;
  case 1:
    draw_text_compact(screen, entries.date_text[e], 259, y, ROW_WHITE);
    break;
  default:
    draw_text_compact(screen, entries.time_text[e], 259, y, ROW_WHITE);
    break;
  }
}

void draw_sort_arrow() {
  int cell_x = 0, cell_y = 0, x = 0;
  switch (settings.sort) {
  case 1: cell_x = 0; cell_y = 0; x = 245; break;
  case 2: cell_x = 0; cell_y = settings.column_2 == 0 ? 0 : 7; x = 301; break;
  case 3: cell_x = 7; cell_y = 0; x = 245; break;
  case 4: cell_x = 7; cell_y = settings.column_2 == 0 ? 0 : 7; x = 301; break;
  default: return;
  }
  blit_rect(skin.sort_arrows, screen, cell_x, cell_y, x, 26, 7, 7);
}

} // namespace

void draw_browser_frame() {
  const BrowserView& v = browser_view;
  const ToolState& t = tool_state;
  blit_rect(skin.background, screen, 0, 0, 0, 0, 320, 240);
  draw_text(screen, current_path.c_str(), 4, 227, ROW_WHITE);
  snprintf(text_buffer, sizeof text_buffer, "%s (%d %s %d %s)", message(MSG_FOLDER), entries.file_count, message(MSG_FILES),
           entries.folder_count, message(MSG_FOLDERS));
  draw_text(screen, text_buffer, 17, 26, ROW_WHITE);

  fill_rect(screen, 113 + 17 * t.tool, 3, 18, 17, black());
  blit_rect(skin.tools, screen, 17 * t.tool, 16 * t.clip_pending, 114 + 17 * t.tool, 4, 17, 16);

  snprintf(text_buffer, sizeof text_buffer, "%dMo/%dMo", card_free_mb, card_total_mb);
  draw_text_compact(screen, text_buffer, 239, 3, ROW_WHITE);
  snprintf(text_buffer, sizeof text_buffer, "%dKo", static_cast<int>(entries.total_size / 1024));
  draw_text_compact(screen, text_buffer, 259, 13, ROW_WHITE);
  draw_text_compact(screen, message(column_message(settings.column_2)), 259, 26, ROW_WHITE);
  draw_sort_arrow();

  fill_rect(screen, 3, v.cursor_y, 310, 12, black());
  fill_rect(screen, v.hthumb_x, 220, hbar_width(entries.longest_file_name), 2, white());
  fill_rect(screen, 316, v.vthumb_y, 2, vthumb_height(entries.count), white());

  int32_t rows = entries.count < 15 ? entries.count : 15;
  for (int32_t k = v.first_visible; k < v.first_visible + rows && k < entries.count; k++) {
    int32_t e = display_order[k];
    int y = 36 + 12 * (k - v.first_visible);
    blit_rect(skin.icons, screen, 0, 16 * entries.icon[e], 4, y, 12, 12);
    if (k > 1) draw_second_column(e, y + 2);
    draw_entry_name(entries.name[e].c_str(), 17, y + 2, entries.name_length[e], name_row(e));
  }

  if (browser_loop.tool_hint) show_notice_box(screen, tool_message(t.tool), NO_BUTTON);
  if (prompt != PROMPT_NONE) {
    show_notice_box(screen, prompt == PROMPT_GO_TO_TARGET ? MSG_GO_TO_TARGET : MSG_CHOOSE_PROGRAM,
                    static_cast<Button>(settings.button_use_tool));
    if (note_time_over()) prompt = PROMPT_NONE;
  }
  if (note_code != NO_MESSAGE) show_notice_box(screen, note_code, NO_BUTTON);
  expire_note();
}
