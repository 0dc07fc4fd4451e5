// New folder: a folder of a typed name in the folder shown.
#include "fileops/fileops.h"

#include "core/browsing.h"
#include "core/file_write.h"
#include "core/frame.h"
#include "platform/count_of.h"
#include "settings/language.h"
#include "ui/keyboard.h"

#include <dirent.h>
#include <sys/stat.h>

int new_folder_dialog() {
  const char* lines[] = {message(MSG_TOOL_NEW_FOLDER), message(MSG_CREATE_IN), current_path.c_str(), message(MSG_NAME)};
  Dialog d;
  Keyboard k;
  name_dialog_open(&d, &k, lines, static_cast<int>(count_of(lines)));
  std::string typed;
  while (name_dialog_take(&d, &k, &typed)) {
    const std::string path = current_path + typed;
    if (DIR* existing = opendir(path.c_str())) {
      closedir(existing);
      set_note(MSG_FOLDER_EXISTS);
      continue;
    }
    // A name taken by a file, or a card that refuses the folder: the user
    // is told and can change the name.
    if (mkdir(path.c_str(), 0777) == 0) {
      sync_change(path);
      return 1;
    }
    set_note(MSG_NEW_FOLDER_FAILED);
  }
  return 0;
}
