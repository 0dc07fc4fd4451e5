// The Settings record, which every screen reads (buttons, repetition delay,
// sort, gamma...). It is filled from
// "vorpex.ini" at start-up and changed on the settings screen.
#pragma once

#include "platform/buttons.h"

#include <stdint.h>
#include <string>

// Sort modes of the setting sort.
enum SortMode {
  listing_order = 0,
  name_ascending = 1,
  size_ascending = 2,
  name_descending = 3,
  size_descending = 4,
  SORT_MODE_COUNT
};

// What the second column of the list shows (the setting column_2).
enum SecondColumn {
  COLUMN_SIZE = 0,
  COLUMN_DATE = 1,
  COLUMN_TIME = 2,
  SECOND_COLUMN_COUNT
};

// The order of a date's parts in the second column (the setting
// date_format).
enum DateFormat {
  MONTH_FIRST = 0,
  DAY_FIRST = 1,
  DATE_FORMAT_COUNT
};

struct Settings {
  int32_t speed;            // CPU clock at start, MHz, 66..200
  uint8_t repetition_delay; // frames before a held button repeats, 1..100
  std::string path_start;   // folder shown first
  std::string browse_root;  // "/mnt/sd/" (the card) or "/"
  float gamma;              // panel brightness factor, 0.5..2.0
  SortMode sort;
  SecondColumn column_2;
  bool folder_size; // folders show their size
  uint8_t language; // index into the language list
  uint8_t skin;     // index into the skin list
  DateFormat date_format;
  std::string quit_dir;   // folder part of quit_program, with its last "/"
  std::string quit_file;  // rest of quit_program
  Button button_navigate; // BUTTON_A, BUTTON_B, BUTTON_Y or BUTTON_X
  Button button_validate;
  Button button_select_file;
  Button button_change_tool;
  Button button_use_tool;
  bool save_current_as_start; // not stored; set on the settings screen
};
extern Settings settings;

// The settings files' lines are read this many bytes at a time: 255 bytes
// and the end (a longer line counts as several).
const int SETTINGS_LINE_BYTES = 256;

// Whether a value can be written after key (with its colon) as the one word
// of its line and read back whole: no blank or control byte in it, and the
// line, with the key, a space and the line's end, no longer than the reader
// takes at a time. Every name a save writes follows it, and so does every
// name the skin and language lists take.
bool setting_word_fits(const char* key, const std::string& value);
