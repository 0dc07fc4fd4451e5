// The configuration file "vorpex.ini": read into the Settings record at
// start-up, written back by the settings screen.
#pragma once

#include "core/message.h"
// setting_word_fits, the rule of every name a save writes, with the record.
#include "core/settings_record.h"

#include <string>

// What a setting of the file holds, which says how it is read, kept in
// range and written.
enum SettingKind {
  SETTING_INT32,  // a whole number as %d reads it ("133MHz" is 133), kept in range
  SETTING_UINT8,  // the same, in a byte
  SETTING_INT8,   // the same, in a signed byte
  SETTING_FLOAT,  // a decimal number, kept in range, written with six decimals
  SETTING_BUTTON, // a face button, written as its letter A, B, Y or X
  SETTING_TEXT    // a text whose meaning load_settings works out once the file is read
};

// One setting of "vorpex.ini", in the order the file is written.
struct SettingRow {
  const char* key; // with its colon
  SettingKind kind;
  Message message;          // its name on the settings screen; NO_MESSAGE when the screen does not show it
  void* field;              // the Settings field (a text: where its text is kept)
  double default_value;     // numbers and buttons
  double lowest, highest;   // numbers: the range the file's value is brought into
  double step;              // the settings screen's step
  double step_down_above;   // the settings screen steps down while the value is above this
  const char* default_text; // texts; NULL for one that load_settings sets itself
};
extern const SettingRow setting_rows[];
// The row of a Settings field, or NULL.
const SettingRow* setting_row_of(const void* field);
// A number's or a button's value, and its change (cut to the field's type).
double setting_value(const SettingRow& row);
void set_setting_value(const SettingRow& row, double value);

void load_settings();
void save_settings();

// A path named in a settings file, made whole: a relative one names a place
// below the start directory.
std::string path_from_start_dir(const std::string& path);
