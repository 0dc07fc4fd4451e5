// The words of the console's buttons.
#include "platform/buttons.h"

#include "platform/count_of.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Gives each button number its joystick event and its word, and finds the number again from a word
// or from digits. Both lookups share this table, where a word's index is its button number, so the
// rows must keep the order of enum Button.
const char* const button_names[] = {"up",       "up-left", "left",   "down-left", "down", "down-right", "right",
                                    "up-right", "start",   "select", "l",         "r",    "a",          "b",
                                    "y",        "x",       "vol+",   "vol-",      "click"};
// Checks only the count of rows: two words swapped would still build.
TABLE_HOLDS_ONE_ROW_EACH(button_names, BUTTON_COUNT);

} // namespace

SDL_Event button_event(int button, bool down) {
  SDL_Event made;
  memset(&made, 0, sizeof made);
  made.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  made.jbutton.type = made.type;
  made.jbutton.which = 0;
  made.jbutton.button = static_cast<Uint8>(button);
  made.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return made;
}

const char* button_name(int button) { return button >= 0 && button < BUTTON_COUNT ? button_names[button] : ""; }

int button_named(const char* word) {
  for (int b = 0; b < BUTTON_COUNT; b++)
    if (strcmp(word, button_names[b]) == 0) return b;
  char* end = NULL;
  long long n = strtoll(word, &end, 10);
  // The whole word must be digits: "12" gives 12, while "12x", "19" and "" give NO_BUTTON.
  if (*word != '\0' && *end == '\0' && n >= 0 && n < BUTTON_COUNT) return static_cast<int>(n);
  return NO_BUTTON;
}
