// Rename: the entry under the cursor takes a typed name in the same folder;
// an existing entry of that name is replaced only after confirmation.
#include "fileops/fileops.h"

#include "core/browsing.h"
#include "core/file_write.h"
#include "core/frame.h"
#include "model/entries.h"
#include "platform/count_of.h"
#include "settings/language.h"
#include "ui/keyboard.h"

#include <dirent.h>
#include <stdio.h>

namespace {

// The same name but for the letter case of its ASCII letters.
bool same_but_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Whether the folder's listing holds both names. Two names of one entry
// (the same device and inode) are then two links of one file, as a file
// system that keeps letter case may have; on a file system that folds
// letter case one entry answers to both, and the listing holds one of
// them. A link count cannot tell the two apart: a folder has several.
bool both_listed(const std::string& folder, const std::string& a, const std::string& b) {
  DIR* listing = opendir(folder.c_str());
  if (!listing) return false;
  bool found_a = false, found_b = false;
  while (struct dirent* d = readdir(listing)) {
    if (a == d->d_name) found_a = true;
    if (b == d->d_name) found_b = true;
  }
  closedir(listing);
  return found_a && found_b;
}

// A rename onto a name that finds the entry itself is taken for done and
// changes nothing on Linux's FAT (2.4 and today's alike: both renames see
// the same inode), so a change of the letter case only goes through a
// name of its own in the same folder. A power cut between the two leaves
// the entry whole under that visibly named one. The second rename has
// moved the entry only when that name is gone: one onto another link of
// the same file would change nothing either, and the entry goes back.
bool rename_letter_case(const std::string& old_path, const std::string& new_path, const std::string& typed) {
  for (int n = 1; n <= PARTIAL_TRIES; n++) {
    const std::string between = current_path + partial_name(typed, n);
    if (path_exists(between)) continue;
    if (rename(old_path.c_str(), between.c_str()) != 0) return false;
    if (rename(between.c_str(), new_path.c_str()) == 0 && !path_exists(between)) return true;
    (void)rename(between.c_str(), old_path.c_str());
    return false;
  }
  return false;
}

} // namespace

int rename_dialog(int32_t e) {
  const std::string old_name = entries.name[e];
  const std::string old_path = current_path + old_name;
  const char* lines[] = {message(MSG_TOOL_RENAME), old_name.c_str(), message(MSG_IN_FOLDER), current_path.c_str(),
                         message(MSG_NEW_NAME)};
  Dialog d;
  Keyboard k;
  name_dialog_open(&d, &k, lines, static_cast<int>(count_of(lines)));
  std::string typed;
  while (name_dialog_take(&d, &k, &typed)) {
    const std::string new_path = current_path + typed;
    if (new_path == old_path) {
      set_note(MSG_NAME_UNCHANGED);
      continue;
    }
    // A name that finds the entry itself (the same name in another letter
    // case, on FAT) replaces nothing: no question.
    const bool itself = same_entry(old_path, new_path) && !both_listed(current_path, old_name, typed);
    if (path_exists(new_path) && !itself) {
      if (confirm_overwrite(new_path.c_str(), typed.c_str()) != 1) return 0;
      dialog_compose(&d); // the confirmation drew on the shared canvas
    }
    const bool renamed = itself && same_but_case(old_name, typed) ? rename_letter_case(old_path, new_path, typed)
                                                                  : rename(old_path.c_str(), new_path.c_str()) == 0;
    if (renamed) {
      sync_change(new_path);
      return 1;
    }
    set_note(MSG_RENAME_FAILED);
  }
  return 0;
}
