// The settings screen's rows (see settings_rows.h).
#include "ui/settings_rows.h"

#include "core/settings_record.h"
#include "model/entries.h"
#include "platform/count_of.h"
#include "settings/config.h"
#include "settings/language.h"
#include "skins/skin.h"

#include <stddef.h>

namespace {

const Message start_folder_messages[2] = {MSG_KEEP_START_FOLDER, MSG_START_HERE};
const Message date_format_messages[DATE_FORMAT_COUNT] = {MSG_MONTH_FIRST, MSG_DAY_FIRST};

const ValueRoom date_format_rooms[2] = {{MSG_DAY_FIRST, "(the date format, day first)"},
                                        {MSG_MONTH_FIRST, "(the date format, month first)"}};

// A row of its kind, name, field and place with nothing else set: no
// value, no list, no sample; each kind's function below fills what it uses.
ScreenRow blank_row(RowKind kind, Message name, void* field, const char* where) {
  ScreenRow r = ScreenRow(); // every pointer NULL, every count 0
  r.word = "";
  r.kind = kind;
  r.name = name;
  r.field = field;
  r.where = where;
  r.value = VALUE_NONE;
  r.measure = MEASURE_AS_OPENED;
  r.action = NO_ACTION;
  r.named = true;
  return r;
}

// The values of a setting or a toggle read as messages, count of them.
void read_as_messages(ScreenRow* r, const Message* messages, int count, RowNaming naming) {
  r->value = VALUE_MESSAGE;
  r->messages = messages;
  r->message_count = count;
  r->named = naming == NAME_AND_VALUE;
  r->measure = naming == NAME_AND_VALUE ? MEASURE_AS_OPENED : MEASURE_EACH_VALUE;
}

// A number of the settings table after its name, as wide as the widest
// number of its range.
ScreenRow setting_row(void* field, const char* where) {
  ScreenRow r = blank_row(ROW_SETTING, NO_MESSAGE, field, where);
  r.value = VALUE_NUMBER;
  const SettingRow* setting = setting_row_of(field);
  r.widest_cells = setting ? widest_number_cells(*setting) : 0;
  return r;
}

// A number of the settings table shown as the message of each value.
ScreenRow setting_row(void* field, const Message* messages, int count, RowNaming naming, const char* where) {
  ScreenRow r = blank_row(ROW_SETTING, NO_MESSAGE, field, where);
  read_as_messages(&r, messages, count, naming);
  return r;
}

// A flag, shown as the message of each of its two values.
ScreenRow toggle_row(const char* word, Message name, bool* field, const Message (&messages)[2], RowNaming naming,
                     const char* where) {
  ScreenRow r = blank_row(ROW_TOGGLE, name, field, where);
  r.word = word;
  read_as_messages(&r, messages, static_cast<int>(count_of(messages)), naming);
  return r;
}

// The row measured with a sample of its widest value, each of whose values
// has a room of its own as wide as the sample.
ScreenRow with_sample(ScreenRow r, const char* sample, const ValueRoom (&rooms)[2]) {
  r.sample = sample;
  r.measure = MEASURE_WITH_SAMPLE;
  r.value_rooms = rooms;
  r.value_room_count = static_cast<int>(count_of(rooms));
  return r;
}

// An index into the names of a list (languages, skins), shown as the name.
ScreenRow list_row(const char* word, Message name, uint8_t* field, const std::string* list, const uint8_t* count,
                   int widest_cells, const char* where) {
  ScreenRow r = blank_row(ROW_LIST, name, field, where);
  r.word = word;
  r.value = VALUE_LIST_NAME;
  r.list = list;
  r.list_count = count;
  r.widest_cells = widest_cells;
  return r;
}

// Its name alone: the validate button acts.
ScreenRow action_row(const char* word, Message name, RowAction action) {
  ScreenRow r = blank_row(ROW_ACTION, name, NULL, "");
  r.word = word;
  r.action = action;
  return r;
}

// Characters of the longest skin name the row is laid out for.
const int SKIN_NAME_CELLS = 16;

// The table, made on the first call, and its count when count is given.
const ScreenRow* row_table(int* count) {
  static const ScreenRow rows[] = {
      setting_row(&settings.speed, "with the clock 200"),
      setting_row(&settings.repetition_delay, "with the delay 100"),
      setting_row(&settings.gamma, "with the gamma 2.009999"),
      setting_row(&settings.sort, sort_messages, SORT_MODE_COUNT, VALUE_ALONE, ""),
      setting_row(&settings.column_2, column_messages, SECOND_COLUMN_COUNT, NAME_AND_VALUE, "with the column name"),
      toggle_row("save_current_as_start", NO_MESSAGE, &settings.save_current_as_start, start_folder_messages,
                 VALUE_ALONE, ""),
      list_row("language", MSG_LANGUAGE, &settings.language, language_list, &language_count, 0,
               "with the longest language name"),
      list_row("skin", MSG_SKIN, &settings.skin, skin_list, &skin_count, SKIN_NAME_CELLS, "with a skin name"),
      // The screen is laid out for a date format of ten characters after
      // the row's name: a longer one runs past the panel.
      with_sample(setting_row(&settings.date_format, date_format_messages, DATE_FORMAT_COUNT, NAME_AND_VALUE,
                              "with the date format"),
                  "JJ MM AAAA", date_format_rooms),
      action_row("save_and_restart", MSG_SAVE_AND_RESTART, SAVE_AND_RESTART),
      action_row("save_and_return", MSG_SAVE_AND_RETURN, SAVE_AND_RETURN),
      action_row("return_without_saving", MSG_RETURN_WITHOUT_SAVING, RETURN_WITHOUT_SAVING),
  };
  // Compiled only when the screen has room for every row.
  typedef char room_for_each[sizeof rows / sizeof rows[0] <= SCREEN_ROW_CAPACITY ? 1 : -1];
  (void)sizeof(room_for_each);
  if (count) *count = static_cast<int>(sizeof rows / sizeof rows[0]);
  return rows;
}

} // namespace

const ScreenRow* screen_rows() { return row_table(NULL); }

int screen_row_count() {
  int count = 0;
  row_table(&count);
  return count;
}

Message row_name(const ScreenRow& r) { return r.kind == ROW_SETTING ? setting_row_of(r.field)->message : r.name; }

bool row_fits_its_kind(const ScreenRow& r) {
  const bool value_fits = r.value == VALUE_MESSAGE     ? r.messages != NULL && r.message_count > 0
                          : r.value == VALUE_NUMBER    ? r.kind == ROW_SETTING
                          : r.value == VALUE_LIST_NAME ? r.kind == ROW_LIST
                                                       : r.kind == ROW_ACTION;
  if (!value_fits) return false;
  switch (r.kind) {
  case ROW_SETTING: return r.field != NULL && setting_row_of(r.field) != NULL && r.action == NO_ACTION;
  case ROW_TOGGLE: return r.field != NULL && r.action == NO_ACTION;
  case ROW_LIST: return r.field != NULL && r.list != NULL && r.list_count != NULL && r.action == NO_ACTION;
  case ROW_ACTION: return r.field == NULL && r.action != NO_ACTION;
  }
  return false;
}

bool row_is_named(const ScreenRow& r, const std::string& word) {
  if (r.kind != ROW_SETTING) return r.word != NULL && word == r.word;
  const SettingRow* s = r.field ? setting_row_of(r.field) : NULL;
  if (!s) return false;
  const std::string key = s->key;
  return !word.empty() && key == word + ":";
}

int screen_row_named(const std::string& word) {
  for (int row = 0; row < screen_row_count(); row++)
    if (row_is_named(screen_rows()[row], word)) return row;
  return -1;
}
