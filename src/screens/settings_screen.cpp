// The settings screen: nine settings edited with the joystick, then save and
// restart, save and leave, or leave. Values change in the record at once; only
// the file waits for a save.
#include "screens/settings_screen.h"

#include "core/browsing.h"
#include "core/frame.h"
#include "core/pixels.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "model/entries.h"
#include "platform/count_of.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "ui/dialog.h"
#include "ui/draw.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

const int ROWS = 12;
const int FIRST_ROW_Y = 54;  // cursor y of row 1
const int LAST_ROW_Y = 186;  // cursor y of row 12

// Rows 1 to 5 edit settings of the file's table, which gives their names,
// ranges and steps.
const SettingRow& table_row(int row) {
  const void* const fields[] = {&settings.speed, &settings.repetition_delay, &settings.gamma, &settings.sort,
                                &settings.column_2};
  return *setting_row_of(fields[row - 1]);
}
bool is_table_row(int row) { return row >= 1 && row <= 5; }
Message name_of(int row) { return static_cast<Message>(table_row(row).message); }

// Rows 10 to 12: what confirming them does.
const Message action_messages[3] = {MSG_SAVE_AND_RESTART, MSG_SAVE_AND_RETURN, MSG_RETURN_WITHOUT_SAVING};

// The sort mode shown: a value past the modes shows the last one.
SortMode sort_shown() { return settings.sort < SORT_MODE_COUNT ? static_cast<SortMode>(settings.sort) : size_descending; }

std::string with_value(Message n, const std::string& value) { return std::string(message(n)) + " " + value; }

const char* language_name() { return settings.language < language_count ? language_list[settings.language].c_str() : ""; }
const char* skin_name() { return settings.skin < skin_count ? skin_list[settings.skin].c_str() : ""; }

// The text of a row (1..12) with the current values.
std::string row_text(int row) {
  switch (row) {
  case 1: return with_value(name_of(1), format_int(settings.speed));
  case 2: return with_value(name_of(2), format_int(settings.repetition_delay));
  case 3: return with_value(name_of(3), format_fixed(settings.gamma));
  case 4: return message(sort_message(sort_shown()));
  case 5: return with_value(name_of(5), message(column_message(settings.column_2)));
  case 6: return message(settings.save_current_as_start ? MSG_START_HERE : MSG_KEEP_START_FOLDER);
  case 7: return with_value(MSG_LANGUAGE, language_name());
  case 8: return with_value(MSG_SKIN, skin_name());
  case 9: return with_value(MSG_DATE_FORMAT, message(settings.date_format ? MSG_DAY_FIRST : MSG_MONTH_FIRST));
  default: return message(action_messages[row - 10]);
  }
}

int width_of(const std::string& text) { return 6 * static_cast<int>(text.size()); }
int x_of(int width) { return (320 - width) / 2; }

// Positions measured once when the screen opens.
struct Layout {
  int box_x, box_w;
  int title_x;
  int row_x[ROWS + 1];   // rows 1, 2, 3, 5, 7, 8, 9, 10, 11, 12
  int sort_x[5];         // row 4, for each sort message
  int start_x[2];        // row 6, keep start folder and start here
};

Layout measure() {
  Layout l = {0};
  int widths[18];
  int k = 0;
  widths[k++] = width_of(message(MSG_SETTINGS));
  for (int row = 1; row <= 3; row++) widths[k++] = width_of(row_text(row));
  for (int s = 0; s < SORT_MODE_COUNT; s++) widths[k++] = width_of(message(sort_message(static_cast<SortMode>(s))));
  widths[k++] = width_of(row_text(5));
  widths[k++] = width_of(message(MSG_KEEP_START_FOLDER));
  widths[k++] = width_of(message(MSG_START_HERE));
  widths[k++] = width_of(row_text(7));
  widths[k++] = width_of(row_text(8));
  widths[k++] = width_of(std::string(message(MSG_DATE_FORMAT)) + " JJ MM AAAA");
  for (int a = 0; a < 3; a++) widths[k++] = width_of(message(action_messages[a]));
  int widest = 0;
  for (int i = 0; i < k; i++) widest = widths[i] > widest ? widths[i] : widest;
  l.box_w = widest + 4;
  l.box_x = (320 - l.box_w) / 2;
  l.title_x = x_of(widths[0]);
  l.row_x[1] = x_of(widths[1]);
  l.row_x[2] = x_of(widths[2]);
  l.row_x[3] = x_of(widths[3]);
  for (int s = 0; s < 5; s++) l.sort_x[s] = x_of(widths[4 + s]);
  l.row_x[5] = x_of(widths[9]);
  l.start_x[0] = x_of(widths[10]);
  l.start_x[1] = x_of(widths[11]);
  l.row_x[7] = x_of(widths[12]);
  l.row_x[8] = x_of(widths[13]);
  l.row_x[9] = x_of(widths[14]);
  for (int row = 10; row <= 12; row++) l.row_x[row] = x_of(widths[15 + row - 10]);
  return l;
}

int row_x(const Layout& l, int row) {
  if (row == 4) return l.sort_x[sort_shown()];
  if (row == 6) return l.start_x[settings.save_current_as_start ? 1 : 0];
  return l.row_x[row];
}

void step_right(int row) {
  if (is_table_row(row)) {
    const SettingRow& s = table_row(row);
    const double v = setting_value(s);
    if (v < s.highest) set_setting_value(s, v + s.step);
    return;
  }
  switch (row) {
  case 6: settings.save_current_as_start = 1; break;
  case 7: if (language_count > 0 && settings.language < language_count - 1) settings.language++; break;
  case 8: if (skin_count > 0 && settings.skin < skin_count - 1) settings.skin++; break;
  case 9: settings.date_format = 1; break;
  default: break;
  }
}

void step_left(int row) {
  if (is_table_row(row)) {
    const SettingRow& s = table_row(row);
    const double v = setting_value(s);
    if (v > s.step_down_above) set_setting_value(s, v - s.step);
    return;
  }
  switch (row) {
  case 6: settings.save_current_as_start = 0; break;
  case 7: if (settings.language != 0) settings.language--; break;
  case 8: if (settings.skin != 0) settings.skin--; break;
  case 9: settings.date_format = 0; break;
  default: break;
  }
}

enum ScreenAction { CURSOR_DOWN, CURSOR_UP, STEP_RIGHT, STEP_LEFT, CONFIRM_ROW };
struct ScreenButton {
  ButtonWhen when;
  ScreenAction action;
};
// The settings screen's buttons, in the order their actions run: the
// directions repeat while held, the validate button acts once a press.
const ScreenButton screen_buttons[] = {
    {{BUTTON_DOWN, NULL, REPEATING}, CURSOR_DOWN},
    {{BUTTON_UP, NULL, REPEATING}, CURSOR_UP},
    {{BUTTON_RIGHT, NULL, REPEATING}, STEP_RIGHT},
    {{BUTTON_LEFT, NULL, REPEATING}, STEP_LEFT},
    {{NO_BUTTON, &settings.button_validate, ON_PRESS}, CONFIRM_ROW},
};

void restart() {
  std::string name = "vorpex.gpe";
  char* argv[] = {&name[0], NULL};
  platform_exec(start_dir.c_str(), name.c_str(), argv);
}

} // namespace

void run_settings_screen() {
  full_update_done = 0;
  const Layout l = measure();
  settings.save_current_as_start = 0;
  blit_rect(skin.backdrop, skin.canvas, 0, 0, 0, 0, 320, 240);
  draw_tile_box(skin.header_tile, skin.canvas, l.box_x, 42, l.box_w, 11);
  draw_tile_box(skin.panel_tile, skin.canvas, l.box_x, 54, l.box_w, 144);
  int cursor_y = FIRST_ROW_Y;
  HoldCounter hold = hold_counter(1, HOLD_WRAPS_AT_256);

  for (;;) {
    blit_rect(skin.canvas, screen, 0, 0, 0, 0, 320, 240);
    fill_rect(screen, l.box_x, cursor_y, l.box_w, 12, black());
    draw_text(screen, message(MSG_SETTINGS), l.title_x, 44, ROW_WHITE);
    for (int row = 1; row <= ROWS; row++)
      draw_text(screen, row_text(row).c_str(), row_x(l, row), FIRST_ROW_Y + 2 + 12 * (row - 1), ROW_WHITE);
    uint32_t h = 0;
    int b = modal_frame_button(&hold, &h);
    if (b < 0) continue;
    const int row = 1 + (cursor_y - FIRST_ROW_Y) / 12;
    for (size_t r = 0; r < count_of(screen_buttons); r++) {
      if (!button_sets_off(screen_buttons[r].when, b, h)) continue;
      switch (screen_buttons[r].action) {
      case CURSOR_DOWN:
        if (cursor_y <= LAST_ROW_Y - 1) cursor_y += 12;
        break;
      case CURSOR_UP:
        if (cursor_y > FIRST_ROW_Y) cursor_y -= 12;
        break;
      case STEP_RIGHT: step_right(row); break;
      case STEP_LEFT: step_left(row); break;
      case CONFIRM_ROW:
        if (row == 10) {
          save_settings();
          restart();
        } else if (row == 11) {
          save_settings();
          return;
        } else if (row == 12) {
          return;
        }
        break;
      }
    }
  }
}
