// The line format the three settings files ("vorpex.ini", lng/*.lng,
// "vorpex.vqa") share: a file is read up to SETTINGS_FILE_BYTES in whole
// lines, lines are taken 255 bytes at a time (a longer line counts as
// several), and only the first two words separated by white space matter.
#pragma once

#include "core/settings_record.h" // SETTINGS_LINE_BYTES

#include <stddef.h>
#include <string>

// A settings file is read up to this many bytes, in whole lines: a line
// that goes on past them and everything after it is ignored, so that no
// file, whatever its size, holds up the start. 32 KiB holds the largest
// file whose every line a reader can use (128 pairs of 255-byte lines in
// "vorpex.vqa", 32,640 bytes), a language file of 71 messages of 255 bytes
// 1.8 times, the largest "vorpex.ini" a save could write (every key at its
// longest value, a 4096-byte path_start and quit_program among them: 9,033
// bytes) 3.6 times and the largest language file shipped (english.lng,
// 2,806 bytes) 11 times. Reading that much of any content costs the start
// at most about 5 million instructions (some 150 a byte), a fortieth of a
// second on the console.
const long SETTINGS_FILE_BYTES = 32 * 1024;

// A settings file as its reader takes it: the whole lines of its first
// SETTINGS_FILE_BYTES bytes.
struct SettingsFile {
  std::string bytes; // the lines read
  size_t next;       // where the next piece of a line starts in bytes
  bool cut;          // the file goes on past the bound: its rest is ignored
};

// Reads a settings file; false when it cannot be opened or is no plain
// file: a folder opens on Linux but yields no lines, and a device such as
// /dev/zero would yield lines without end. Nothing past the bound is read.
bool read_settings_file(const char* path, SettingsFile* file);
// The next piece of a line as fgets gives it into a buffer of
// SETTINGS_LINE_BYTES: up to 255 bytes, through the line's end when it
// comes first, NUL bytes of the file included, and a NUL after them; false
// after the last line.
bool next_settings_line(SettingsFile* file, char* line);
// Reads the first two words of a line read by next_settings_line into
// first and second (left empty when missing) and returns how many there
// were (0, 1 or 2), or 3 when further words follow (the readers ignore
// them).
int first_two_words(const char* line, std::string* first, std::string* second);
