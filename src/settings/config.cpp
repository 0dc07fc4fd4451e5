// Reading and writing "vorpex.ini", which lives in the start directory.
// The file is written by the settings screen and may be edited by hand, so
// everything read from it is checked and brought back into range.
#include "settings/config.h"

#include "core/browsing.h"
#include "core/file_write.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "platform/platform.h"
#include "settings/language.h"
#include "settings/lines.h"
#include "skins/skin.h"

#include <dirent.h>
#include <fcntl.h>
#include <math.h>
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

// The texts whose meaning needs the other files (languages, skins) or the
// whole file read first.
struct PendingTexts {
  std::string language;
  std::string skin;
  std::string date_format;
  std::string quit_program;
};

void set_defaults(PendingTexts* pending) {
  settings.speed = 66;
  settings.repetition_delay = 10;
  settings.path_start = platform_card_root();
  settings.browse_root = platform_card_root();
  settings.gamma = 0.8f;
  settings.sort = 1;
  settings.column_2 = 0;
  settings.folder_size = 0;
  settings.language = 0;
  settings.skin = 0;
  settings.date_format = 0;
  settings.quit_dir = "/usr/gp2x/";
  settings.quit_file = "gp2xmenu";
  settings.button_navigate = BUTTON_A;
  settings.button_validate = BUTTON_B;
  settings.button_select_file = BUTTON_Y;
  settings.button_change_tool = BUTTON_X;
  settings.button_use_tool = BUTTON_B;
  settings.save_current_as_start = 0;
  current_path = settings.path_start;
  pending->language = "english";
  pending->skin = "default";
  pending->date_format = "mm-dd-yyyy";
  pending->quit_program = "/usr/gp2x/gp2xmenu";
}

// One line of the file. Unknown keys, and known keys whose value cannot be
// read, change nothing.
void apply_line(const std::string& key, const std::string& value, PendingTexts* pending) {
  long long n = 0;
  if (key == "speed:") {
    if (read_integer(value, &n)) settings.speed = static_cast<int32_t>(low_32(n));
  } else if (key == "repetition_delay:") {
    if (read_integer(value, &n)) settings.repetition_delay = low_8(n);
  } else if (key == "path_start:") {
    settings.path_start = value;
    current_path = value;
  } else if (key == "version:") {
    settings.browse_root = value == "nand_access" ? "/" : platform_card_root();
  } else if (key == "gamma:") {
    // "nan" is no brightness at all: it counts as a value that cannot be
    // read, so the default (or an earlier line) stays. Infinities are
    // numbers and are clamped like any other.
    char* end = NULL;
    float g = strtof(value.c_str(), &end);
    if (end != value.c_str() && !isnan(g)) settings.gamma = g;
  } else if (key == "sort:") {
    if (read_integer(value, &n)) settings.sort = low_8(n);
  } else if (key == "column_2:") {
    if (read_integer(value, &n)) settings.column_2 = low_8(n);
  } else if (key == "folder_size:") {
    if (read_integer(value, &n)) settings.folder_size = static_cast<int8_t>(low_8(n));
  } else if (key == "language:") {
    pending->language = value;
  } else if (key == "skin:") {
    pending->skin = value;
  } else if (key == "date_format:") {
    pending->date_format = value;
  } else if (key == "quit_program:") {
    pending->quit_program = value;
  } else if (key == "button_navigate:") {
    settings.button_navigate = button_of_letter(value, BUTTON_A);
  } else if (key == "button_validate:") {
    settings.button_validate = button_of_letter(value, BUTTON_B);
  } else if (key == "button_select_file:") {
    settings.button_select_file = button_of_letter(value, BUTTON_Y);
  } else if (key == "button_change_tool:") {
    settings.button_change_tool = button_of_letter(value, BUTTON_X);
  } else if (key == "button_use_tool:") {
    settings.button_use_tool = button_of_letter(value, BUTTON_B);
  }
}

void clamp_read_values() {
  if (settings.speed > 200) settings.speed = 200;
  if (settings.speed < 66) settings.speed = 66;
  if (settings.repetition_delay > 100) settings.repetition_delay = 100;
  if (settings.repetition_delay == 0) settings.repetition_delay = 1;
  if (DIR* d = opendir(current_path.c_str())) {
    closedir(d);
  } else {
    settings.path_start = platform_card_root();
    current_path = settings.path_start;
  }
  if (settings.gamma > 2.0f) settings.gamma = 2.0f;
  // Written as "not at least" so that even a NaN would end in range.
  if (!(settings.gamma >= 0.5f)) settings.gamma = 0.5f;
  if (settings.sort > 4) settings.sort = 4;
  if (settings.column_2 > 2) settings.column_2 = 2;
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

// Whether a value can be written after key (with its colon) as the one word
// of its line and read back whole: no blank or control byte in it, and the
// line, with the key, a space and the line's end, no longer than the reader
// takes at a time.
bool fits_one_word(const std::string& key, const std::string& value) {
  if (value.empty() || key.size() + 1 + value.size() + 1 > static_cast<size_t>(SETTINGS_LINE_BYTES - 1)) return false;
  for (size_t k = 0; k < value.size(); k++) {
    const unsigned char c = static_cast<unsigned char>(value[k]);
    if (c <= ' ' || c == 0x7F) return false;
  }
  return true;
}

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
  for (size_t k = 0; k < segments.size(); k++) out += segments[k] + (k + 1 < segments.size() || ends_in_folder ? "/" : "");
  return out;
}

} // namespace

std::string path_from_start_dir(const std::string& path) {
  if (path.empty() || path[0] == '/' || start_dir.empty()) return path;
  return resolved_path(start_dir + "/" + path);
}

void load_settings() {
  PendingTexts pending;
  set_defaults(&pending);
  FILE* file = open_settings_file(ini_name);
  const bool had_file = file != NULL;
  if (had_file) {
    char line[SETTINGS_LINE_BYTES];
    std::string key, value;
    while (fgets(line, sizeof line, file)) {
      // Only a key and its value count; a key without a value is ignored
      // like a comment.
      if (first_two_words(line, &key, &value) < 2 || key == "#") continue;
      apply_line(key, value, &pending);
    }
    fclose(file);
    clamp_read_values();
  }
  discover_languages();
  settings.language = index_of_name(language_list, language_entries(), pending.language);
  if (settings.folder_size > 1) settings.folder_size = 1;
  if (settings.folder_size < 0) settings.folder_size = 0;
  discover_skins();
  settings.skin = index_of_name(skin_list, skin_entries(), pending.skin);
  settings.date_format = pending.date_format == "dd-mm-yyyy" ? 1 : 0;
  size_t slash = pending.quit_program.rfind('/');
  size_t split = slash == std::string::npos ? 0 : slash + 1;
  settings.quit_dir = pending.quit_program.substr(0, split);
  settings.quit_file = pending.quit_program.substr(split);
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
  const std::string quit_program = settings.quit_dir + settings.quit_file;
  // A folder whose name the file cannot hold as one word (a blank, a
  // control byte, a path longer than the line the reader takes) is not
  // saved: its name would be read back cut, or its bytes as settings of
  // their own. path_start then keeps the value it has.
  const bool current_fits = fits_one_word("path_start:", current_path);
  const std::string& path = settings.save_current_as_start == 1 && current_fits ? current_path : settings.path_start;
  const char* language = settings.language < language_entries() ? language_list[settings.language].c_str() : "";
  const char* skin_name = settings.skin < skin_entries() ? skin_list[settings.skin].c_str() : "";
  std::string text = "# Vorpex setting\n\n";
  text += "speed: " + format_int(settings.speed) + "\n";
  text += "repetition_delay: " + format_int(settings.repetition_delay) + "\n";
  text += "path_start: " + path + "\n";
  text += std::string("version: ") + (settings.browse_root == "/" ? "nand_access" : "normal") + "\n";
  text += "gamma: " + format_fixed(settings.gamma) + "\n";
  text += "sort: " + format_int(settings.sort) + "\n";
  text += "column_2: " + format_int(settings.column_2) + "\n";
  text += "folder_size: " + format_int(settings.folder_size) + "\n";
  text += std::string("language: ") + language + "\n";
  text += std::string("skin: ") + skin_name + "\n";
  text += std::string("date_format: ") + (settings.date_format != 0 ? "dd-mm-yyyy" : "mm-dd-yyyy") + "\n";
  text += "quit_program: " + quit_program + "\n";
  text += std::string("button_navigate: ") + letter_of_button(settings.button_navigate) + "\n";
  text += std::string("button_validate: ") + letter_of_button(settings.button_validate) + "\n";
  text += std::string("button_select_file: ") + letter_of_button(settings.button_select_file) + "\n";
  text += std::string("button_change_tool: ") + letter_of_button(settings.button_change_tool) + "\n";
  text += std::string("button_use_tool: ") + letter_of_button(settings.button_use_tool) + "\n";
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
