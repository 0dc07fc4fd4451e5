// Installed languages (lng/<name>.lng beside the program) and the message
// table every screen draws its words from.
#include "settings/language.h"

#include "core/settings_record.h"
#include "core/text.h"
#include "settings/lines.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>

std::string language_list[LANGUAGE_CAPACITY];
uint8_t language_count = 0;

namespace {

struct MessageTable {
  std::string text[MESSAGE_COUNT];
  bool set[MESSAGE_COUNT];
};
MessageTable messages;

// The message number of a key of message_key_range, written the one way a
// language file writes it (no sign, no leading zero); NO_MESSAGE for any other key.
Message message_number(const std::string& key) {
  if (key.size() < 2 || key.size() > 3 || key[key.size() - 1] != ':') return NO_MESSAGE;
  size_t digits = key.size() - 1;
  if (digits == 2 && key[0] == '0') return NO_MESSAGE;
  int n = 0;
  for (size_t i = 0; i < digits; i++) {
    if (key[i] < '0' || key[i] > '9') return NO_MESSAGE;
    n = n * 10 + (key[i] - '0');
  }
  return n < MESSAGE_COUNT ? static_cast<Message>(n) : NO_MESSAGE;
}

} // namespace

std::string message_key_range() { return "0: to " + format_int(MESSAGE_COUNT - 1) + ":"; }

void discover_languages() { discover_languages_in("./lng/"); }

void discover_languages_in(const char* folder) {
  language_count = 0;
  DIR* dir = opendir(folder);
  if (!dir) return;
  while (struct dirent* e = readdir(dir)) {
    // Names beyond the list's capacity are left out: the settings screen
    // offers the first 32 usable ones the listing gives.
    if (language_count >= LANGUAGE_CAPACITY) break;
    const char* name = e->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    size_t length = strlen(name);
    if (length < 5 || strcmp(name + length - 4, ".lng") != 0) continue;
    // A name that the settings file cannot hold as the one word of its line
    // is never offered, so it takes no place that a good one could have.
    const std::string language(name, length - 4);
    if (!setting_word_fits("language:", language)) continue;
    language_list[language_count++] = language;
  }
  closedir(dir);
}

void load_language(const std::string& name) {
  // The table holds what this one file sets and nothing else: every message
  // starts not set, also when the file cannot be read.
  for (int n = 0; n < MESSAGE_COUNT; n++) {
    messages.text[n].clear();
    messages.set[n] = false;
  }
  const std::string path = "lng/" + name + ".lng";
  SettingsFile file;
  if (!read_settings_file(path.c_str(), &file)) {
    printf("erreur %s inexistant !\n", path.c_str());
    return;
  }
  char line[SETTINGS_LINE_BYTES];
  std::string key, text;
  Message n;
  bool more;
  while (next_settings_line(&file, line)) {
    if (read_language_line(line, &n, &key, &text, &more) != LANGUAGE_MESSAGE) continue;
    messages.text[n] = text;
    messages.set[n] = true;
  }
}

LanguageLine read_language_line(const char* line, Message* number, std::string* key, std::string* text, bool* more) {
  const int words = first_two_words(line, key, text);
  *number = NO_MESSAGE;
  *more = words > 2;
  if (words == 0) return LANGUAGE_NO_WORD;
  if (*key == "#") return LANGUAGE_COMMENT;
  if (words < 2) return LANGUAGE_ONE_WORD;
  *number = message_number(*key);
  if (*number == NO_MESSAGE) return LANGUAGE_BAD_KEY;
  // A word holds no space, so the files write "_" for one.
  for (size_t i = 0; i < text->size(); i++)
    if ((*text)[i] == '_') (*text)[i] = ' ';
  return LANGUAGE_MESSAGE;
}

const char* message(Message n) {
  if (n < 0 || n >= MESSAGE_COUNT) return "";
  if (messages.set[n]) return messages.text[n].c_str();
  // The failed copy and the folder that could not be made were first told
  // by later versions: language files written before them lack the words,
  // and a failure must not show as an empty box.
  if (n == MSG_COPY_FAILED) return "The copy failed.";
  if (n == MSG_NEW_FOLDER_FAILED) return "The folder could not be created.";
  return "";
}

bool message_is_set(Message n) { return n >= 0 && n < MESSAGE_COUNT && messages.set[n]; }
