// The configuration file "vorpex.ini": read into the Settings record at
// start-up, written back by the settings screen.
#pragma once

#include "core/message.h"
// setting_word_fits, the rule of every name a save writes, with the record.
#include "core/settings_record.h"

#include <string>

// What a setting of the file holds: the type of its Settings field, which
// says how it is read, kept in range and written. Every field is reached
// through a pointer of its own type.
enum SettingKind {
  SETTING_INT32,       // int32_t: a whole number as %d reads it ("133MHz" is 133)
  SETTING_BYTE,        // uint8_t: the same, its low 8 bits
  SETTING_FLAG,        // bool: the same, its low 8 bits as a signed byte
  SETTING_FLOAT,       // float: a decimal number, written with six decimals
  SETTING_SORT,        // SortMode, a number as SETTING_BYTE reads it
  SETTING_COLUMN,      // SecondColumn, the same
  SETTING_DATE_FORMAT, // DateFormat, written as its word
  SETTING_BROWSE_ROOT, // browse_root, the card (0) or the whole system (1), written as its word
  SETTING_BUTTON,      // Button, a face button written as its letter A, B, Y or X
  SETTING_TEXT         // std::string: a text whose meaning load_settings works out once the file is read
};

// One setting of "vorpex.ini", in the order the file is written: every
// fact of it. Numbers, words and buttons are kept in range as they are
// read; the settings screen steps a number by step, up while it is below
// highest and down while it less one step is at least lowest.
struct SettingRow {
  const char* key; // with its colon
  SettingKind kind;
  Message message;          // its name on the settings screen; NO_MESSAGE when the screen does not show it
  void* field;              // the Settings field, of its kind's type (a text: where its text is kept)
  double default_value;     // numbers, words (the place of the word) and buttons
  double lowest, highest;   // numbers and words: the range the file's value is brought into
  double step;              // the settings screen's step
  const char* const* words; // the word of each value, lowest to highest; NULL for a number
  const char* default_text; // texts; NULL for one that load_settings sets itself
};
extern const SettingRow setting_rows[];
// The row of a Settings field, or NULL.
const SettingRow* setting_row_of(const void* field);
// A number's, a word's or a button's value, and its change (cut to the
// field's type; a word's or a button's value is one of its range).
double setting_value(const SettingRow& row);
void set_setting_value(const SettingRow& row, double value);
// A number's value as the file writes it and the settings screen shows it:
// six decimals for a decimal number, a whole number otherwise.
std::string number_text(const SettingRow& row, double value);
// Characters of the widest number in the row's range.
int widest_number_cells(const SettingRow& row);
// Whether the settings screen steps the value up, or down.
bool setting_steps_up(const SettingRow& row);
bool setting_steps_down(const SettingRow& row);

void load_settings();
void save_settings();

// A path named in a settings file, made whole: a relative one names a place
// below the start directory.
std::string path_from_start_dir(const std::string& path);
