// The settings screen: nine settings edited with the joystick, then save and
// restart, save and leave, or leave. Values change in the record at once; only
// the file waits for a save.
#include "screens/settings_screen.h"

#include "core/browsing.h"
#include "core/frame.h"
#include "core/layout.h"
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
#include "ui/settings_rows.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

const int MAX_VALUES = SORT_MODE_COUNT; // the most values a row measures one by one

const SettingRow& table_row(const ScreenRow& r) { return *setting_row_of(r.field); }

// The value of a row's field (a setting's through the settings table; 0
// for an action).
int field_value(const ScreenRow& r) {
  if (!r.field) return 0;
  switch (r.kind) {
  case ROW_SETTING: return static_cast<int>(setting_value(table_row(r)));
  case ROW_TOGGLE: return *static_cast<const bool*>(r.field) ? 1 : 0;
  case ROW_LIST: return *static_cast<const uint8_t*>(r.field);
  case ROW_ACTION: break;
  }
  return 0;
}

// The text of a row's value v.
std::string value_text(const ScreenRow& r, int v) {
  switch (r.value) {
  case VALUE_NUMBER: {
    const SettingRow& s = table_row(r);
    return number_text(s, setting_value(s));
  }
  case VALUE_MESSAGE: return message(r.messages[v < r.message_count ? v : r.message_count - 1]);
  case VALUE_LIST_NAME: return v < *r.list_count ? r.list[v] : std::string();
  case VALUE_NONE: break;
  }
  return std::string();
}

// The row's text with its name, for value v.
std::string text_with(const ScreenRow& r, const std::string& value) {
  if (!r.named) return value;
  if (r.value == VALUE_NONE) return message(row_name(r));
  return std::string(message(row_name(r))) + " " + value;
}

// A row that does not fit its kind shows its own name, if it has one.
std::string row_text(const ScreenRow& r) {
  if (!row_fits_its_kind(r)) return message(r.name);
  return text_with(r, value_text(r, field_value(r)));
}

bool measured_each_value(const ScreenRow& r) { return r.measure == MEASURE_EACH_VALUE && row_fits_its_kind(r); }

// Positions measured once when the screen opens.
struct Layout {
  int box_x, box_w;
  int title_x;
  int row_x[SCREEN_ROW_CAPACITY][MAX_VALUES]; // x of each row, for each value it measures
};

Layout measure() {
  Layout l = {0};
  int widest = text_width(message(MSG_SETTINGS));
  l.title_x = centred_x(widest);
  for (int row = 0; row < screen_row_count(); row++) {
    const ScreenRow& r = screen_rows()[row];
    const bool each_value = measured_each_value(r);
    const int values = each_value ? r.message_count : 1;
    for (int v = 0; v < values; v++) {
      std::string text = each_value                                                 ? text_with(r, value_text(r, v))
                         : r.measure == MEASURE_WITH_SAMPLE && row_fits_its_kind(r) ? text_with(r, r.sample)
                                                                                    : row_text(r);
      const int w = text_width(text.c_str());
      l.row_x[row][v] = centred_x(w);
      if (w > widest) widest = w;
    }
  }
  l.box_w = widest + DIALOG_PANEL_MARGIN_W;
  l.box_x = centred_x(l.box_w);
  return l;
}

int row_x(const Layout& l, int row) {
  const ScreenRow& r = screen_rows()[row];
  if (!measured_each_value(r)) return l.row_x[row][0];
  const int v = field_value(r);
  return l.row_x[row][v < r.message_count ? v : r.message_count - 1];
}

void step_right(const ScreenRow& r) {
  if (!row_fits_its_kind(r)) return;
  switch (r.kind) {
  case ROW_SETTING: {
    const SettingRow& s = table_row(r);
    if (setting_steps_up(s)) set_setting_value(s, setting_value(s) + s.step);
    break;
  }
  case ROW_TOGGLE: *static_cast<bool*>(r.field) = true; break;
  case ROW_LIST: {
    uint8_t* index = static_cast<uint8_t*>(r.field);
    if (*r.list_count > 0 && *index < *r.list_count - 1) (*index)++;
    break;
  }
  case ROW_ACTION: break;
  }
}

void step_left(const ScreenRow& r) {
  if (!row_fits_its_kind(r)) return;
  switch (r.kind) {
  case ROW_SETTING: {
    const SettingRow& s = table_row(r);
    if (setting_steps_down(s)) set_setting_value(s, setting_value(s) - s.step);
    break;
  }
  case ROW_TOGGLE: *static_cast<bool*>(r.field) = false; break;
  case ROW_LIST: {
    uint8_t* index = static_cast<uint8_t*>(r.field);
    if (*index != 0) (*index)--;
    break;
  }
  case ROW_ACTION: break;
  }
}

enum ScreenAction {
  CURSOR_DOWN,
  CURSOR_UP,
  STEP_RIGHT,
  STEP_LEFT,
  CONFIRM_ROW
};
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
  settings.save_current_as_start = false;
  // The title bar above the rows' panel, which holds every row.
  blit_rect(skin.backdrop, skin.canvas, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  draw_tile_box(skin.header_tile, skin.canvas, l.box_x, SETTINGS_FIRST_ROW_Y - ROW_HEIGHT, l.box_w, DIALOG_TITLE_H);
  draw_tile_box(skin.panel_tile, skin.canvas, l.box_x, SETTINGS_FIRST_ROW_Y, l.box_w, ROW_HEIGHT * screen_row_count());
  int cursor = 0; // the row under the cursor
  HoldCounter hold = hold_counter(1, HOLD_WRAPS_AT_256);

  for (;;) {
    blit_rect(skin.canvas, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    fill_rect(screen, l.box_x, SETTINGS_FIRST_ROW_Y + ROW_HEIGHT * cursor, l.box_w, ROW_HEIGHT, black());
    draw_text(screen, message(MSG_SETTINGS), l.title_x, SETTINGS_FIRST_ROW_Y - ROW_HEIGHT + TEXT_DY, ROW_WHITE);
    for (int row = 0; row < screen_row_count(); row++)
      draw_text(screen, row_text(screen_rows()[row]).c_str(), row_x(l, row),
                SETTINGS_FIRST_ROW_Y + TEXT_DY + ROW_HEIGHT * row, ROW_WHITE);
    uint32_t h = 0;
    int b = modal_frame_button(&hold, &h);
    if (b < 0) continue;
    const ScreenRow& row = screen_rows()[cursor];
    for (size_t r = 0; r < count_of(screen_buttons); r++) {
      if (!button_sets_off(screen_buttons[r].when, b, h)) continue;
      switch (screen_buttons[r].action) {
      case CURSOR_DOWN:
        if (cursor < screen_row_count() - 1) cursor++;
        break;
      case CURSOR_UP:
        if (cursor > 0) cursor--;
        break;
      case STEP_RIGHT: step_right(row); break;
      case STEP_LEFT: step_left(row); break;
      case CONFIRM_ROW:
        if (!row_fits_its_kind(row)) break;
        switch (row.action) {
        case SAVE_AND_RESTART:
          save_settings();
          restart();
          break;
        case SAVE_AND_RETURN: save_settings(); return;
        case RETURN_WITHOUT_SAVING: return;
        case NO_ACTION: break;
        }
        break;
      }
    }
  }
}
