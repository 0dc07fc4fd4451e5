// Opening the entry under the cursor: into a folder, up to the parent (never
// above the browse root), a program to the launcher, any other file to each
// program associated with its ending in turn.
#include "app/browser.h"

#include "core/browsing.h"
#include "core/settings_record.h"
#include "device/launcher.h"
#include "device/stats.h"
#include "model/entries.h"
#include "settings/associations.h"

#include <string.h>

namespace {

void go_up() {
  if (current_path == settings.browse_root) return;
  // Cut just after the second-to-last "/": /mnt/sd/games/ becomes /mnt/sd/.
  // A path with a single "/" has no folder above it to cut to: it becomes
  // "/".
  // A parent that cannot be read is not entered.
  std::string::size_type last = current_path.rfind('/');
  std::string::size_type before = std::string::npos;
  if (last != std::string::npos && last > 0) before = current_path.rfind('/', last - 1);
  enter_folder(before == std::string::npos ? std::string("/") : current_path.substr(0, before + 1));
  follow_listing();
}

} // namespace

void activate_entry(FileOpening files) {
  if (browser_view.cursor < 0 || browser_view.cursor >= entries.count) return;
  const int32_t e = display_order[browser_view.cursor];
  switch (entries.kind[e]) {
  case kind_folder:
    if (e == PARENT_ENTRY) {
      go_up();
    } else if (e == SELF_ENTRY) {
      // The folder shown is read again: a card put back or changed shows
      // its listing and its own free space, which copies are judged by.
      read_card_space(CARD_SPACE_AGAIN);
      rescan();
    } else {
      // A folder that cannot be opened is not entered.
      enter_folder(current_path + entries.name[e] + "/");
      follow_listing();
    }
    break;
  case kind_file:
    if (files == FILE_AS_PROGRAM || entries.icon[e] == icon_program || entries.icon[e] == icon_utility) {
      launch_program_dialog(e);
      break;
    }
    if (entries.name_length[e] < 3) break;
    for (int i = 0; i < associations.count; i++) {
      // The name may change under a dialog only by a rescan, which the
      // launcher never does; the name is copied all the same.
      const std::string name = entries.name[e];
      if (strcmp(name.c_str() + name.size() - 3, associations.extension[i]) == 0)
        open_associated_dialog(name.c_str(), associations.program[i].c_str());
    }
    break;
  default: break;
  }
}
