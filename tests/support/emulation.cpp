#include "support/emulation.h"

#include <stdlib.h>
#include <string.h>

namespace {

std::string quoted(const std::string& word) {
  std::string text = "'";
  for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

} // namespace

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
      if (p > start) command += quoted(std::string(start, static_cast<size_t>(p - start))) + " ";
    }
  }
  return command + quoted(path);
}
