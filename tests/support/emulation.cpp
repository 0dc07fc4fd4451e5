#include "support/emulation.h"

#include "shared/files.h"

#include <stdlib.h>
#include <string.h>

bool under_emulation() {
  const char* value = getenv("VORPEX_UNDER_EMULATION");
  return value && *value && strcmp(value, "0") != 0;
}

std::string program_command(const std::string& path) {
  std::string command;
  if (under_emulation()) {
    // The emulator's words are separated by blanks (the switch's value is
    // written by the cross-check, never by a user's file).
    const char* value = getenv("VORPEX_UNDER_EMULATION");
    for (const char* p = value; *p;) {
      while (*p == ' ') p++;
      const char* start = p;
      while (*p && *p != ' ') p++;
      if (p > start) command += shell_word(std::string(start, static_cast<size_t>(p - start))) + " ";
    }
  }
  return command + shell_word(path);
}
