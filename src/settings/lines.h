// The line format the three settings files ("vorpex.ini", lng/*.lng,
// "vorpex.vqa") share: lines are read 255 bytes at a time (a longer line
// counts as several), and only the first two words separated by white space
// matter.
#pragma once

#include "core/settings_record.h" // SETTINGS_LINE_BYTES

#include <stdio.h>
#include <string>

// Opens a settings file for reading; NULL when it cannot be opened or is no
// plain file: a folder opens on Linux but yields no lines, and a device such
// as /dev/zero would yield lines without end.
FILE* open_settings_file(const char* path);
// Reads the first two words of a line read by fgets into first and second
// (left empty when missing) and returns how many there were (0, 1 or 2), or
// 3 when further words follow (the readers ignore them).
int first_two_words(const char* line, std::string* first, std::string* second);
