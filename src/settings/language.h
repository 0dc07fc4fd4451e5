// Installed languages and the message table.
#pragma once

#include <stdint.h>
#include <string>

constexpr int LANGUAGE_CAPACITY = 32;
constexpr int MESSAGE_COUNT = 71;

extern std::string language_list[LANGUAGE_CAPACITY]; // names without ".lng"
extern uint8_t language_count;

void discover_languages();
void load_language(const std::string& name);
// Message n, or "" when no language file set it (41 and 42, which older
// files lack, have English words of their own then).
const char* message(int n);
// Whether message n was set by a language file.
bool message_is_set(int n);
