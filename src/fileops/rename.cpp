// Rename: the entry under the cursor takes a typed name in the same folder;
// an existing entry of that name is replaced only after confirmation.
#include "fileops/fileops.h"

#include "core/browsing.h"
#include "core/frame.h"
#include "model/entries.h"
#include "platform/count_of.h"
#include "settings/language.h"
#include "ui/keyboard.h"

#include <stdio.h>

int rename_dialog(int32_t e) {
  const std::string old_name = entries.name[e];
  const std::string old_path = current_path + old_name;
  const char* lines[] = {message(MSG_TOOL_RENAME), old_name.c_str(), message(MSG_IN_FOLDER), current_path.c_str(), message(MSG_NEW_NAME),
                         "",          NULL,          message(MSG_NO), message(MSG_YES)};
  Dialog d;
  Keyboard k;
  const int name_line = 5; // the name typed, under "New name:"
  keyboard_dialog_open(&d, &k, lines, static_cast<int>(count_of(lines)), name_line);
  for (;;) {
    KeyboardResult result = keyboard_dialog_frame(&d, &k);
    if (result == KEYBOARD_FIRST_CHOICE) return 0;
    if (result != KEYBOARD_SECOND_CHOICE) continue;
    if (k.length == 0) {
      set_note(MSG_NAME_EMPTY);
      continue;
    }
    const std::string typed = keyboard_text(&k);
    const std::string new_path = current_path + typed;
    if (new_path == old_path) {
      set_note(MSG_NAME_UNCHANGED);
      continue;
    }
    if (path_exists(new_path)) {
      if (confirm_overwrite(new_path.c_str(), typed.c_str()) != 1) return 0;
      dialog_compose(&d); // the confirmation drew on the shared canvas
    }
    if (rename(old_path.c_str(), new_path.c_str()) == 0) return 1;
    set_note(MSG_RENAME_FAILED);
  }
}
