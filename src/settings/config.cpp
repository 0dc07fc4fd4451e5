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
Button button_of_letter(const std::string& word, Button fallback) {
  if (word == "A") return BUTTON_A;
  if (word == "B") return BUTTON_B;
  if (word == "X") return BUTTON_X;
  if (word == "Y") return BUTTON_Y;
  return fallback;
}

const char* letter_of_button(Button button) {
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
  std::string language;
  std::string skin;
  std::string quit_program;
};
SettingTexts texts;

// The words of the settings written as words, each value's in the order
// of its values.
const char* const date_format_words[DATE_FORMAT_COUNT] = {"mm-dd-yyyy", "dd-mm-yyyy"};
// version: the card alone, or the whole file system from its root.
const int BROWSE_ROOT_WORDS = 2;
const char* const browse_root_words[BROWSE_ROOT_WORDS] = {"normal", "nand_access"};
const char* const whole_system_root = "/";

} // namespace

const SettingRow setting_rows[] = {
    {"speed:", SETTING_INT32, MSG_CPU_CLOCK_MHZ, &settings.speed, 66, 66, 200, 1, NULL, NULL},
    {"repetition_delay:", SETTING_BYTE, MSG_REPEAT_DELAY, &settings.repetition_delay, 10, 1, 100, 1, NULL, NULL},
    {"path_start:", SETTING_TEXT, NO_MESSAGE, &texts.path_start, 0, 0, 0, 0, NULL, NULL},
    {"version:", SETTING_BROWSE_ROOT, NO_MESSAGE, &settings.browse_root, 0, 0, BROWSE_ROOT_WORDS - 1, 1,
     browse_root_words, NULL},
    // Gamma steps up while below 2.0, which a last step passes (to
    // 2.009999; the next start brings it back to 2.0), and down while a
    // step leaves it at least 0.5 (so to 0.51 at the lowest).
    {"gamma:", SETTING_FLOAT, MSG_GAMMA, &settings.gamma, 0.8, 0.5, 2.0, 0.01, NULL, NULL},
    {"sort:", SETTING_SORT, MSG_SORT_NONE, &settings.sort, name_ascending, 0, SORT_MODE_COUNT - 1, 1, NULL, NULL},
    {"column_2:", SETTING_COLUMN, MSG_SECOND_COLUMN, &settings.column_2, COLUMN_SIZE, 0, SECOND_COLUMN_COUNT - 1, 1,
     NULL, NULL},
    {"folder_size:", SETTING_FLAG, NO_MESSAGE, &settings.folder_size, 0, 0, 1, 1, NULL, NULL},
    {"language:", SETTING_TEXT, NO_MESSAGE, &texts.language, 0, 0, 0, 0, NULL, "english"},
    {"skin:", SETTING_TEXT, NO_MESSAGE, &texts.skin, 0, 0, 0, 0, NULL, "default"},
    {"date_format:", SETTING_DATE_FORMAT, MSG_DATE_FORMAT, &settings.date_format, MONTH_FIRST, 0, DATE_FORMAT_COUNT - 1,
     1, date_format_words, NULL},
    {"quit_program:", SETTING_TEXT, NO_MESSAGE, &texts.quit_program, 0, 0, 0, 0, NULL, "/usr/gp2x/gp2xmenu"},
    {"button_navigate:", SETTING_BUTTON, NO_MESSAGE, &settings.button_navigate, BUTTON_A, 0, 0, 0, NULL, NULL},
    {"button_validate:", SETTING_BUTTON, NO_MESSAGE, &settings.button_validate, BUTTON_B, 0, 0, 0, NULL, NULL},
    {"button_select_file:", SETTING_BUTTON, NO_MESSAGE, &settings.button_select_file, BUTTON_Y, 0, 0, 0, NULL, NULL},
    {"button_change_tool:", SETTING_BUTTON, NO_MESSAGE, &settings.button_change_tool, BUTTON_X, 0, 0, 0, NULL, NULL},
    {"button_use_tool:", SETTING_BUTTON, NO_MESSAGE, &settings.button_use_tool, BUTTON_B, 0, 0, 0, NULL, NULL},
};

const SettingRow* setting_row_of(const void* field) {
  for (size_t k = 0; k < count_of(setting_rows); k++)
    if (setting_rows[k].field == field) return &setting_rows[k];
  return NULL;
}

double setting_value(const SettingRow& row) {
  const void* f = row.field;
  switch (row.kind) {
  case SETTING_INT32: return *static_cast<const int32_t*>(f);
  case SETTING_BYTE: return *static_cast<const uint8_t*>(f);
  case SETTING_FLAG: return *static_cast<const bool*>(f) ? 1 : 0;
  case SETTING_FLOAT: return static_cast<double>(*static_cast<const float*>(f));
  case SETTING_SORT: return *static_cast<const SortMode*>(f);
  case SETTING_COLUMN: return *static_cast<const SecondColumn*>(f);
  case SETTING_DATE_FORMAT: return *static_cast<const DateFormat*>(f);
  case SETTING_BROWSE_ROOT: return *static_cast<const std::string*>(f) == whole_system_root ? 1 : 0;
  case SETTING_BUTTON: return *static_cast<const Button*>(f);
  case SETTING_TEXT: break;
  }
  return 0;
}

void set_setting_value(const SettingRow& row, double value) {
  void* f = row.field;
  const int whole = static_cast<int>(value);
  switch (row.kind) {
  case SETTING_INT32: *static_cast<int32_t*>(f) = static_cast<int32_t>(value); break;
  case SETTING_BYTE: *static_cast<uint8_t*>(f) = static_cast<uint8_t>(value); break;
  case SETTING_FLAG: *static_cast<bool*>(f) = whole != 0; break;
  case SETTING_FLOAT: *static_cast<float*>(f) = static_cast<float>(value); break;
  case SETTING_SORT: *static_cast<SortMode*>(f) = static_cast<SortMode>(whole); break;
  case SETTING_COLUMN: *static_cast<SecondColumn*>(f) = static_cast<SecondColumn>(whole); break;
  case SETTING_DATE_FORMAT: *static_cast<DateFormat*>(f) = static_cast<DateFormat>(whole); break;
  case SETTING_BROWSE_ROOT:
    *static_cast<std::string*>(f) = whole == 1 ? std::string(whole_system_root) : platform_card_root();
    break;
  case SETTING_BUTTON: *static_cast<Button*>(f) = static_cast<Button>(whole); break;
  case SETTING_TEXT: break;
  }
}

std::string number_text(const SettingRow& row, double value) {
  return row.kind == SETTING_FLOAT ? format_fixed(value) : format_int(static_cast<long>(value));
}

int widest_number_cells(const SettingRow& row) {
  const size_t lowest = number_text(row, row.lowest).size(), highest = number_text(row, row.highest).size();
  return static_cast<int>(lowest > highest ? lowest : highest);
}

// Compared in double, as the value is read: gamma's float 2.0 stops the
// steps up, and 0.51 less 0.01 falls below 0.5.
bool setting_steps_up(const SettingRow& row) { return setting_value(row) < row.highest; }
bool setting_steps_down(const SettingRow& row) { return setting_value(row) - row.step >= row.lowest; }

namespace {

void set_defaults() {
  for (size_t k = 0; k < count_of(setting_rows); k++) {
    const SettingRow& row = setting_rows[k];
    if (row.kind == SETTING_TEXT) *static_cast<std::string*>(row.field) = row.default_text ? row.default_text : "";
    else set_setting_value(row, row.default_value);
  }
  texts.path_start = platform_card_root();
  settings.path_start = platform_card_root();
  settings.language = 0;
  settings.skin = 0;
  settings.save_current_as_start = false;
  current_path = settings.path_start;
}

// A number read, brought into the row's range. Written as "not at least"
// so that even a NaN would end in range.
void set_in_range(const SettingRow& row, double v) {
  if (v > row.highest) v = row.highest;
  if (!(v >= row.lowest)) v = row.lowest;
  set_setting_value(row, v);
}

// The place of word among the row's words, or the row's default for a word
// it does not have.
double place_of_word(const SettingRow& row, const std::string& word) {
  for (int v = static_cast<int>(row.lowest); v <= static_cast<int>(row.highest); v++)
    if (word == row.words[v]) return v;
  return row.default_value;
}

// One line of the file. Unknown keys, and known keys whose value cannot be
// read, change nothing. Numbers are read 64 bits wide and keep the low bits
// their field holds, then are brought into range.
void apply_line(const std::string& key, const std::string& value) {
  const SettingRow* row = NULL;
  // The first byte decides most keys at once: a file of unknown keys, as
  // many as its bound holds, would otherwise cost a comparison with every
  // key for every line.
  for (size_t k = 0; k < count_of(setting_rows) && !row; k++)
    if (key[0] == setting_rows[k].key[0] && key == setting_rows[k].key) row = &setting_rows[k];
  if (!row) return;
  if (row->words) {
    set_setting_value(*row, place_of_word(*row, value));
    return;
  }
  long long n = 0;
  switch (row->kind) {
  case SETTING_INT32:
    if (read_integer(value, &n)) set_in_range(*row, static_cast<int32_t>(low_32(n)));
    break;
  case SETTING_BYTE:
  case SETTING_SORT:
  case SETTING_COLUMN:
    if (read_integer(value, &n)) set_in_range(*row, low_8(n));
    break;
  case SETTING_FLAG:
    if (read_integer(value, &n)) set_in_range(*row, static_cast<int8_t>(low_8(n)));
    break;
  case SETTING_FLOAT: {
    // "nan" is no brightness at all: it counts as a value that cannot be
    // read, so the default (or an earlier line) stays. Infinities are
    // numbers and are brought into range like any other.
    char* end = NULL;
    float g = strtof(value.c_str(), &end);
    if (end != value.c_str() && !isnan(g)) set_in_range(*row, static_cast<double>(g));
    break;
  }
  case SETTING_BUTTON:
    *static_cast<Button*>(row->field) = button_of_letter(value, static_cast<Button>(row->default_value));
    break;
  case SETTING_TEXT: *static_cast<std::string*>(row->field) = value; break;
  case SETTING_DATE_FORMAT:
  case SETTING_BROWSE_ROOT: break; // read as words above
  }
}

// A start folder that cannot be opened gives way to the card's root.
void check_start_folder() {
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
    check_start_folder();
  }
  discover_languages();
  settings.language = index_of_name(language_list, language_entries(), texts.language);
  discover_skins();
  settings.skin = index_of_name(skin_list, skin_entries(), texts.skin);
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
  texts.path_start = settings.save_current_as_start && current_fits ? current_path : settings.path_start;
  texts.language = settings.language < language_entries() ? language_list[settings.language] : "";
  texts.skin = settings.skin < skin_entries() ? skin_list[settings.skin] : "";
  texts.quit_program = settings.quit_dir + settings.quit_file;
  std::string text = "# Vorpex setting\n\n";
  for (size_t k = 0; k < count_of(setting_rows); k++) {
    const SettingRow& row = setting_rows[k];
    text += std::string(row.key) + " ";
    if (row.kind == SETTING_TEXT) text += *static_cast<const std::string*>(row.field);
    else if (row.words) text += row.words[static_cast<int>(setting_value(row))];
    else if (row.kind == SETTING_BUTTON) text += letter_of_button(*static_cast<const Button*>(row.field));
    else text += number_text(row, setting_value(row));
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
