// What every fuzz target shares: a working folder laid out like the one the
// program starts in (made once per process), the writing of an input to the
// file a reader reads, SDL on the dummy video driver, and the check that
// turns a broken promise into a crash the fuzzer reports.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string>

// Corpus folders and artifact prefixes given to a target must be absolute.
// Makes the working folder once (under $TMPDIR, removed when the process
// ends) and enters it: lng/ with the shipped english.lng and a second
// language, skin/ with an empty skin "fz", vorpex.vqa, and card/ as the
// card root holding a few files and folders. Returns its path, ending in "/".
const std::string& fuzz_work_dir();
// Writes the bytes to path (relative to the working folder), replacing it.
void fuzz_write(const char* path, const uint8_t* data, size_t size);
// SDL on the dummy driver with the 320x240 16-bit video mode, the glyph
// table, the browser tables and the built-in skin, once per process.
void fuzz_video();
// Aborts with a message when a promise of the readers does not hold.
void fuzz_require(bool holds, const char* what);

// A stream in memory for printed lines (vorpex-check's findings):
// fuzz_open_text opens it, fuzz_close_text closes it and gives what was
// printed.
struct FuzzText {
  FILE* file;
  char* bytes;
  size_t size;
};
void fuzz_open_text(FuzzText* text);
std::string fuzz_close_text(FuzzText* text);
