// The Settings record, which every screen reads (buttons, repetition delay,
// sort, gamma...). It is filled from
// "vorpex.ini" at start-up and changed on the settings screen.
#pragma once

#include "platform/buttons.h"

#include <stdint.h>
#include <string>

struct Settings {
  int32_t speed;            // CPU clock at start, MHz, 66..200
  uint8_t repetition_delay; // frames before a held button repeats, 1..100
  std::string path_start;   // folder shown first
  std::string browse_root;  // "/mnt/sd/" (the card) or "/"
  float gamma;              // panel brightness factor, 0.5..2.0
  uint8_t sort;             // SortMode, 0..4
  uint8_t column_2;         // second column: 0 size, 1 date, 2 time
  int8_t folder_size;       // 1: folders show their size
  uint8_t language;         // index into the language list
  uint8_t skin;             // index into the skin list
  uint8_t date_format;      // 0 month first, 1 day first
  std::string quit_dir;     // folder part of quit_program, with its last "/"
  std::string quit_file;    // rest of quit_program
  uint8_t button_navigate;  // BUTTON_A, BUTTON_B, BUTTON_Y or BUTTON_X
  uint8_t button_validate;
  uint8_t button_select_file;
  uint8_t button_change_tool;
  uint8_t button_use_tool;
  uint8_t save_current_as_start; // not stored; set on the settings screen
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
