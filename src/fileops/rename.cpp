// Rename: the entry under the cursor takes a typed name in the same folder;
// an existing entry of that name is replaced only after confirmation.
#include "fileops/fileops.h"

#include "core/browsing.h"
#include "core/frame.h"
#include "model/entries.h"
#include "settings/language.h"
#include "ui/keyboard.h"

#include <stdio.h>

int rename_dialog(int32_t e) {
  const std::string old_name = entries.name[e];
  const std::string old_path = current_path + old_name;
  const char* lines[] = {message(13), old_name.c_str(), message(19), current_path.c_str(), message(50),
                         "",          NULL,          message(10), message(9)};
  Dialog d;
  Keyboard k;
  keyboard_dialog_open(&d, &k, lines, 9, 5);
  d.notice_messages[1] = 51;
  d.notice_messages[2] = 52;
  d.notice_messages[3] = 53;
  for (;;) {
    KeyboardResult result = keyboard_dialog_frame(&d, &k);
    if (result == KEYBOARD_FIRST_CHOICE) return 0;
    if (result != KEYBOARD_SECOND_CHOICE) continue;
    if (k.length == 0) {
      set_note(2);
      continue;
    }
    const std::string typed = keyboard_text(&k);
    const std::string new_path = current_path + typed;
    if (new_path == old_path) {
      set_note(3);
      continue;
    }
    if (path_exists(new_path)) {
      if (confirm_overwrite(new_path.c_str(), typed.c_str()) != 1) return 0;
      dialog_compose(&d); // the confirmation drew on the shared canvas
    }
    if (rename(old_path.c_str(), new_path.c_str()) == 0) return 1;
    set_note(1);
  }
}
