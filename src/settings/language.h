// Installed languages and the message table.
#pragma once

#include "core/message.h"

#include <stdint.h>
#include <string>

const int LANGUAGE_CAPACITY = 32;

extern std::string language_list[LANGUAGE_CAPACITY]; // names without ".lng"
extern uint8_t language_count;

void discover_languages();
// Lists the languages of another folder than ./lng/ (a path ending in "/").
void discover_languages_in(const char* folder);
// Fills the message table from lng/<name>.lng: a message the file does not
// set is not set, every one when the file cannot be opened.
void load_language(const std::string& name);

// What one line of a language file, as the reader takes it (at most 255
// bytes, see SETTINGS_LINE_BYTES), says.
enum LanguageLine {
  LANGUAGE_MESSAGE,  // sets message *number to *text
  LANGUAGE_COMMENT,  // first word "#"
  LANGUAGE_NO_WORD,  // blank
  LANGUAGE_ONE_WORD, // a key without a text: skipped
  LANGUAGE_BAD_KEY   // a first word other than a message number (message_key_range): skipped
};
// The keys that name a message, from the first to the last message's
// number, as a finding names them ("0: to 70:").
std::string message_key_range();
// Reads one line: its kind, and for a message its number and its text with
// "_" turned into blanks. *key is the first word; *more tells whether words
// follow the text (they are ignored).
LanguageLine read_language_line(const char* line, Message* number, std::string* key, std::string* text, bool* more);
// Message n, or "" when no language file set it (41 and 42, which older
// files lack, have English words of their own then).
const char* message(Message n);
// Whether message n was set by a language file.
bool message_is_set(Message n);
