// Reading and writing "vorpex.ini", which lives in the start directory.
// The file is written by the settings screen and may be edited by hand, so
// everything read from it is checked and brought back into range.
#include "settings/config.h"

#include "core/browsing.h"
#include "core/file_write.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "platform/count_of.h"
#include "platform/platform.h"
#include "settings/language.h"
#include "settings/lines.h"
#include "skins/skin.h"

#include <dirent.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

const char* const ini_name = "vorpex.ini";

// A whole number as %d reads it: optional sign, then digits, anything after
// them ignored ("133MHz" is 133). The value is read 64 bits wide so that a
// number too long for 32 bits keeps its low bits on every machine (beyond
// 64 bits it saturates); false when no digit starts the word.
bool read_integer(const std::string& word, long long* value) {
  char* end = NULL;
  long long v = strtoll(word.c_str(), &end, 10);
  if (end == word.c_str()) return false;
  *value = v;
  return true;
}

uint32_t low_32(long long v) { return static_cast<uint32_t>(static_cast<unsigned long long>(v)); }
uint8_t low_8(long long v) { return static_cast<uint8_t>(static_cast<unsigned long long>(v)); }

// Button letters: the console's A, B, Y and X buttons are numbered 12 to 15.
// Each button setting falls back to its own default for an unknown letter.
uint8_t button_of_letter(const std::string& word, uint8_t fallback) {
  if (word == "A") return BUTTON_A;
  if (word == "B") return BUTTON_B;
  if (word == "X") return BUTTON_X;
  if (word == "Y") return BUTTON_Y;
  return fallback;
}

const char* letter_of_button(uint8_t button) {
  switch (button) {
  case BUTTON_A: return "A";
  case BUTTON_B: return "B";
  case BUTTON_X: return "X";
  default: return "Y";
  }
}

// The texts of the file's text settings, as read or as about to be written:
// their meaning needs the other files (languages, skins) or the whole file
// read first.
struct SettingTexts {
  std::string path_start;
  std::string version;
  std::string language;
  std::string skin;
  std::string date_format;
  std::string quit_program;
};
SettingTexts texts;

} // namespace

const SettingRow setting_rows[] = {
    {"speed:", SETTING_INT32, MSG_CPU_CLOCK_MHZ, &settings.speed, 66, 66, 200, 1, 66, NULL},
    {"repetition_delay:", SETTING_UINT8, MSG_REPEAT_DELAY, &settings.repetition_delay, 10, 1, 100, 1, 1, NULL},
    {"path_start:", SETTING_TEXT, NO_MESSAGE, &texts.path_start, 0, 0, 0, 0, 0, NULL},
    {"version:", SETTING_TEXT, NO_MESSAGE, &texts.version, 0, 0, 0, 0, 0, "normal"},
    // Gamma steps down on the settings screen only while above 0.51, and up
    // while below 2.0, which a last step passes (to 2.009999); the next
    // start brings it back to 2.0.
    {"gamma:", SETTING_FLOAT, MSG_GAMMA, &settings.gamma, 0.8, 0.5, 2.0, 0.01, 0.51, NULL},
    {"sort:", SETTING_UINT8, MSG_SORT_NONE, &settings.sort, 1, 0, 4, 1, 0, NULL},
    {"column_2:", SETTING_UINT8, MSG_SECOND_COLUMN, &settings.column_2, 0, 0, 2, 1, 0, NULL},
    {"folder_size:", SETTING_INT8, NO_MESSAGE, &settings.folder_size, 0, 0, 1, 1, 0, NULL},
    {"language:", SETTING_TEXT, NO_MESSAGE, &texts.language, 0, 0, 0, 0, 0, "english"},
    {"skin:", SETTING_TEXT, NO_MESSAGE, &texts.skin, 0, 0, 0, 0, 0, "default"},
    {"date_format:", SETTING_TEXT, NO_MESSAGE, &texts.date_format, 0, 0, 0, 0, 0, "mm-dd-yyyy"},
    {"quit_program:", SETTING_TEXT, NO_MESSAGE, &texts.quit_program, 0, 0, 0, 0, 0, "/usr/gp2x/gp2xmenu"},
    {"button_navigate:", SETTING_BUTTON, NO_MESSAGE, &settings.button_navigate, BUTTON_A, 0, 0, 0, 0, NULL},
    {"button_validate:", SETTING_BUTTON, NO_MESSAGE, &settings.button_validate, BUTTON_B, 0, 0, 0, 0, NULL},
    {"button_select_file:", SETTING_BUTTON, NO_MESSAGE, &settings.button_select_file, BUTTON_Y, 0, 0, 0, 0, NULL},
    {"button_change_tool:", SETTING_BUTTON, NO_MESSAGE, &settings.button_change_tool, BUTTON_X, 0, 0, 0, 0, NULL},
    {"button_use_tool:", SETTING_BUTTON, NO_MESSAGE, &settings.button_use_tool, BUTTON_B, 0, 0, 0, 0, NULL},
};

const SettingRow* setting_row_of(const void* field) {
  for (size_t k = 0; k < count_of(setting_rows); k++)
    if (setting_rows[k].field == field) return &setting_rows[k];
  return NULL;
}

double setting_value(const SettingRow& row) {
  switch (row.kind) {
  case SETTING_INT32: return *static_cast<const int32_t*>(row.field);
  case SETTING_INT8: return *static_cast<const int8_t*>(row.field);
  case SETTING_FLOAT: return static_cast<double>(*static_cast<const float*>(row.field));
  case SETTING_UINT8:
  case SETTING_BUTTON: return *static_cast<const uint8_t*>(row.field);
  default: return 0;
  }
}

void set_setting_value(const SettingRow& row, double value) {
  switch (row.kind) {
  case SETTING_INT32: *static_cast<int32_t*>(row.field) = static_cast<int32_t>(value); break;
  case SETTING_INT8: *static_cast<int8_t*>(row.field) = static_cast<int8_t>(value); break;
  case SETTING_FLOAT: *static_cast<float*>(row.field) = static_cast<float>(value); break;
  case SETTING_UINT8:
  case SETTING_BUTTON: *static_cast<uint8_t*>(row.field) = static_cast<uint8_t>(value); break;
  default: break;
  }
}

namespace {

void set_defaults() {
  for (size_t k = 0; k < count_of(setting_rows); k++) {
    const SettingRow& row = setting_rows[k];
    if (row.kind == SETTING_TEXT) *static_cast<std::string*>(row.field) = row.default_text ? row.default_text : "";
    else set_setting_value(row, row.default_value);
  }
  texts.path_start = platform_card_root();
  settings.path_start = platform_card_root();
  settings.browse_root = platform_card_root();
  settings.language = 0;
  settings.skin = 0;
  settings.date_format = 0;
  settings.save_current_as_start = 0;
  current_path = settings.path_start;
}

// One line of the file. Unknown keys, and known keys whose value cannot be
// read, change nothing. Numbers are read 64 bits wide and keep the low bits
// their field holds.
void apply_line(const std::string& key, const std::string& value) {
  const SettingRow* row = NULL;
  // The first byte decides most keys at once: a file of unknown keys, as
  // many as its bound holds, would otherwise cost a comparison with every
  // key for every line.
  for (size_t k = 0; k < count_of(setting_rows) && !row; k++)
    if (key[0] == setting_rows[k].key[0] && key == setting_rows[k].key) row = &setting_rows[k];
  if (!row) return;
  long long n = 0;
  switch (row->kind) {
  case SETTING_INT32:
    if (read_integer(value, &n)) *static_cast<int32_t*>(row->field) = static_cast<int32_t>(low_32(n));
    break;
  case SETTING_UINT8:
    if (read_integer(value, &n)) *static_cast<uint8_t*>(row->field) = low_8(n);
    break;
  case SETTING_INT8:
    if (read_integer(value, &n)) *static_cast<int8_t*>(row->field) = static_cast<int8_t>(low_8(n));
    break;
  case SETTING_FLOAT: {
    // "nan" is no brightness at all: it counts as a value that cannot be
    // read, so the default (or an earlier line) stays. Infinities are
    // numbers and are clamped like any other.
    char* end = NULL;
    float g = strtof(value.c_str(), &end);
    if (end != value.c_str() && !isnan(g)) *static_cast<float*>(row->field) = g;
    break;
  }
  case SETTING_BUTTON:
    *static_cast<uint8_t*>(row->field) = button_of_letter(value, static_cast<uint8_t>(row->default_value));
    break;
  case SETTING_TEXT: *static_cast<std::string*>(row->field) = value; break;
  }
}

// Brings every number read back into its range. Written as "not at least"
// so that even a NaN would end in range.
void clamp_read_values() {
  for (size_t k = 0; k < count_of(setting_rows); k++) {
    const SettingRow& row = setting_rows[k];
    if (row.kind == SETTING_TEXT || row.kind == SETTING_BUTTON) continue;
    const double v = setting_value(row);
    if (v > row.highest) set_setting_value(row, row.highest);
    if (!(v >= row.lowest)) set_setting_value(row, row.lowest);
  }
  if (DIR* d = opendir(current_path.c_str())) {
    closedir(d);
  } else {
    settings.path_start = platform_card_root();
    current_path = settings.path_start;
  }
}

// Index of the last entry equal to name, or 0: a later entry of the same
// name (a skin folder called "default") wins over an earlier one.
uint8_t index_of_name(const std::string* list, int count, const std::string& name) {
  uint8_t found = 0;
  for (int i = 0; i < count; i++)
    if (list[i] == name) found = static_cast<uint8_t>(i);
  return found;
}

int skin_entries() { return skin_count < SKIN_CAPACITY ? skin_count : SKIN_CAPACITY; }
int language_entries() { return language_count < LANGUAGE_CAPACITY ? language_count : LANGUAGE_CAPACITY; }

// The path with its "." segments and each ".." with the segment before it
// taken out (".." at the top stays at "/"); it ends in "/" when it did, or
// when its last segment was "." or "..".
std::string resolved_path(const std::string& path) {
  std::vector<std::string> segments;
  bool ends_in_folder = false;
  std::string::size_type start = 0;
  while (start <= path.size()) {
    std::string::size_type end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string segment = path.substr(start, end - start);
    ends_in_folder = segment.empty() || segment == "." || segment == "..";
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string out = "/";
  for (size_t k = 0; k < segments.size(); k++)
    out += segments[k] + (k + 1 < segments.size() || ends_in_folder ? "/" : "");
  return out;
}

} // namespace

std::string path_from_start_dir(const std::string& path) {
  if (path.empty() || path[0] == '/' || start_dir.empty()) return path;
  return resolved_path(start_dir + "/" + path);
}

void load_settings() {
  set_defaults();
  // A file too large to be read whole is still the settings file: its
  // lines within the bound count, and it is never written over for its size.
  SettingsFile file;
  const bool had_file = read_settings_file(ini_name, &file);
  if (had_file) {
    char line[SETTINGS_LINE_BYTES];
    std::string key, value;
    while (next_settings_line(&file, line)) {
      // Only a key and its value count; a key without a value is ignored
      // like a comment.
      if (first_two_words(line, &key, &value) < 2 || key == "#") continue;
      apply_line(key, value);
    }
    // The start folder and the file system browsed take effect at once.
    // The start folder is made whole once, with its "." and ".." taken
    // out, before it is tested: the folder tested is the folder shown.
    settings.path_start = texts.path_start;
    current_path = texts.path_start.empty() || texts.path_start[0] != '/' ? path_from_start_dir(texts.path_start)
                                                                          : resolved_path(texts.path_start);
    settings.browse_root = texts.version == "nand_access" ? "/" : platform_card_root();
    clamp_read_values();
  }
  discover_languages();
  settings.language = index_of_name(language_list, language_entries(), texts.language);
  discover_skins();
  settings.skin = index_of_name(skin_list, skin_entries(), texts.skin);
  settings.date_format = texts.date_format == "dd-mm-yyyy" ? 1 : 0;
  size_t slash = texts.quit_program.rfind('/');
  size_t split = slash == std::string::npos ? 0 : slash + 1;
  settings.quit_dir = texts.quit_program.substr(0, split);
  settings.quit_file = texts.quit_program.substr(split);
  // The browser appends names to current_path, so it needs the final "/"
  // that a hand-edited path_start may lack, and its walk up needs the whole
  // path that a relative path_start leaves out; path_start keeps its text
  // so that a save writes it back as the user wrote it.
  current_path = path_from_start_dir(current_path);
  if (!ends_with(current_path, '/')) current_path += '/';
  // A first start leaves a complete file to edit by hand.
  if (!had_file) save_settings();
}

void save_settings() {
  // A folder whose name the file cannot hold as one word (a blank, a
  // control byte, a path longer than the line the reader takes) is not
  // saved: its name would be read back cut, or its bytes as settings of
  // their own. path_start then keeps the value it has.
  const bool current_fits = setting_word_fits("path_start:", current_path);
  texts.path_start = settings.save_current_as_start == 1 && current_fits ? current_path : settings.path_start;
  texts.version = settings.browse_root == "/" ? "nand_access" : "normal";
  texts.language = settings.language < language_entries() ? language_list[settings.language] : "";
  texts.skin = settings.skin < skin_entries() ? skin_list[settings.skin] : "";
  texts.date_format = settings.date_format != 0 ? "dd-mm-yyyy" : "mm-dd-yyyy";
  texts.quit_program = settings.quit_dir + settings.quit_file;
  std::string text = "# Vorpex setting\n\n";
  for (size_t k = 0; k < count_of(setting_rows); k++) {
    const SettingRow& row = setting_rows[k];
    text += std::string(row.key) + " ";
    if (row.kind == SETTING_TEXT) text += *static_cast<const std::string*>(row.field);
    else if (row.kind == SETTING_BUTTON) text += letter_of_button(*static_cast<const uint8_t*>(row.field));
    else if (row.kind == SETTING_FLOAT) text += format_fixed(setting_value(row));
    else text += format_int(static_cast<long>(setting_value(row)));
    text += "\n";
  }
  text += "\n";
  // The old file stays whole until the new one is on the card: a save cut
  // off half way (a full card, the battery) never leaves the settings
  // empty. A folder, a pipe or a link that leads to no file in the file's
  // place is not the settings file: it stays, and the save fails.
  // Named from the start directory rather than the working directory: a
  // card pulled out and put back is a new mount, which the working
  // directory of the program that lives on it no longer reaches.
  FileWrite file;
  bool saved = begin_file_write(path_from_start_dir(ini_name), 0, &file);
  if (saved) saved = end_file_write(&file, write_file_bytes(&file, text.data(), text.size()));
  if (!saved) fputs("impossible d'enregistrer vorpex.ini\n", stdout);
}
