/*
 * Removes trees, tests what a path is and quotes shell words; a failed removal is passed over in
 * silence.
 */
#include "shared/files.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

void remove_tree(const std::string& path) {
  struct stat status;
  // lstat looks at a link itself, so a link to a folder is unlinked below and its target is never
  // entered.
  if (lstat(path.c_str(), &status) != 0) return;
  if (!S_ISDIR(status.st_mode)) {
    unlink(path.c_str());
    return;
  }
  if (DIR* folder = opendir(path.c_str())) {
    while (struct dirent* e = readdir(folder)) {
      if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
      std::string child = path;
      if (child.empty() || child.back() != '/') child += '/';
      remove_tree(child + e->d_name);
    }
    closedir(folder);
  }
  // rmdir takes only an empty folder, so one that still holds something stays.
  rmdir(path.c_str());
}

bool is_folder(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool leads_to_folder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string shell_word(const std::string& word) {
  std::string quoted = "'";
  // The word it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
