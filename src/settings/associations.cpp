// File associations: "vorpex.vqa" beside the program pairs a three-letter
// name ending with the program that opens such files.
#include "settings/associations.h"

#include "settings/lines.h"

#include <string.h>

AssociationTable associations;

void load_associations() {
  associations.count = 0;
  SettingsFile file;
  if (!read_settings_file("vorpex.vqa", &file)) return;
  char line[SETTINGS_LINE_BYTES];
  std::string ending, program;
  // Pairs beyond the table's capacity are left out, the file read no further.
  while (associations.count < ASSOCIATION_CAPACITY && next_settings_line(&file, line)) {
    if (first_two_words(line, &ending, &program) < 2 || ending == "#") continue;
    // The browser compares the last three bytes of a name with the ending,
    // so a longer one could never match: such a line is skipped instead of
    // being cut into an ending nobody wrote.
    if (ending.size() > 3) continue;
    memcpy(associations.extension[associations.count], ending.c_str(), ending.size() + 1);
    associations.program[associations.count] = program;
    associations.count++;
  }
}
