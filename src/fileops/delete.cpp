// Delete: a file is unlinked, a folder removed only when it is empty, after
// the user confirms.
#include "fileops/fileops.h"

#include "core/browsing.h"
#include "core/file_write.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "model/entries.h"
#include "platform/count_of.h"
#include "platform/platform.h"
#include "settings/language.h"
#include "ui/dialog.h"

#include <unistd.h>

// Loops until the user declines, which returns 0, or a removal succeeds, which returns 1; a failed
// removal leaves a note and the dialog waits for another answer.
int delete_dialog(int32_t e) {
  const std::string path = current_path + entries.name[e];
  // The scan sets the kind with links followed, so a link to a folder takes the rmdir branch,
  // where rmdir fails on it.
  const EntryKind kind = entries.kind[e];
  const std::string name = entries.name[e];
  // These pointers borrow the text of name and current_path, which must stay unchanged while lines
  // is used.
  const char* lines[] = {message(MSG_TOOL_DELETE), name.c_str(),    message(MSG_IN_FOLDER),
                         current_path.c_str(),     message(MSG_NO), message(MSG_YES)};
  Dialog d;
  dialog_open(&d, lines, static_cast<int>(count_of(lines)), FOOTER_ONE_HINT, NO_STRIP, true);
  for (;;) {
    if (dialog_wait(&d, static_cast<Button>(settings.button_validate)) == 0) return 0;
    if (kind == kind_file) {
      if (remove_file_synced(path, current_path)) return 1;
      set_note(MSG_DELETE_FILE_FAILED);
    } else if (kind == kind_folder) {
      // rmdir itself refuses a folder that still holds entries, so nothing is counted first.
      if (rmdir(path.c_str()) == 0) {
        sync_card(current_path);
        return 1;
      }
      set_note(MSG_DELETE_FOLDER_FAILED);
    }
  }
}
