// The checks of vorpex-check: a language file, a settings file or a skin
// folder judged the way the program reads it, each finding printed as one
// line in the compilers' form "FILE:LINE: error: text" or "FILE:LINE: warning: text".
#pragma once

#include <stdio.h>

struct CheckCount {
  int errors;
  int warnings;
};

// A language file (lng/NAME.lng): messages the screens draw that it leaves
// unset, texts too long for their place, characters without a glyph,
// numbers set twice, and the lines the reader skips.
void check_language_file(const char* path, FILE* out, CheckCount* count);

// "vorpex.ini" or "vorpex.vqa": whether the program reads all of it.
void check_settings_file(const char* path, FILE* out, CheckCount* count);

// A skin folder (skin/NAME/): for each picture the loader looks for, whether
// the program shows it or the built-in one, its size against the size the
// screens use, and its transparent colour. Needs the video mode set.
void check_skin_folder(const char* path, FILE* out, CheckCount* count);

// The contrast of a skin folder (skin/NAME/), measured by the tool given
// (vorpex-replay) on every screen of the contact sheet, in English, in the
// folder that holds skin/, on the card the program plays on: each goal that
// falls short is an error with its figure. Where it cannot be measured (no
// such tool, no lng/english.lng, no card) a warning says why.
void check_skin_contrast(const char* path, const char* measure, FILE* out, CheckCount* count);
