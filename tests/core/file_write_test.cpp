// Files written whole before they take their name, as a user other than
// root meets them: a read-only file is refused as writing it would be, and
// a folder that refuses new files has its files written in place. The
// operations run in a child that has given up root (the suite runs as root,
// for whom permission bits refuse nothing).
#include "core/browsing.h"
#include "fileops/fileops.h"
#include "settings/config.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

namespace {

const uid_t NOBODY = 65534;

// Runs the action in a child as the user nobody, its standard output into
// the file printed; returns what the action returned, or -1.
int as_nobody(const std::function<int()>& action, const std::string& printed) {
  fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    if (!freopen(printed.c_str(), "w", stdout)) _exit(100);
    if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(101);
    int result = action();
    fflush(stdout);
    _exit(result);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

mode_t mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(FileWrite, PermissionsRefuseAndAllowAsWritingInPlaceWould) {
  if (geteuid() != 0) GTEST_SKIP() << "giving up root to another user needs root";
  struct Case {
    const char* what;
    bool copy;          // a copy onto the file; else the settings save
    mode_t folder_mode; // of the folder the file is in
    mode_t file_mode;
    bool written; // the new bytes are in the file afterwards
  } table[] = {
      {"copy onto a read-only file", true, 0777, 0444, false},
      {"save over a read-only file", false, 0777, 0444, false},
      {"copy onto a file in a folder that refuses new files", true, 0555, 0666, true},
      {"save in a folder that refuses new files", false, 0555, 0666, true},
      {"copy onto a read-only file in a folder that refuses new files", true, 0555, 0444, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    chmod(dir.path.c_str(), 0755);
    const std::string folder = dir.path + "folder/";
    make_dir(folder);
    const std::string source = dir.path + "source";
    write_file(source, "new bytes");
    chmod(source.c_str(), 0644);
    const std::string file = folder + (c.copy ? "file" : "vorpex.ini");
    write_file(file, "old");
    chmod(file.c_str(), c.file_mode);
    chmod(folder.c_str(), c.folder_mode);
    const std::string printed = dir.path + "printed";
    int result = as_nobody(
        [&]() {
          if (c.copy) return copy_file(source, file);
          start_dir = folder.substr(0, folder.size() - 1);
          if (chdir(folder.c_str()) != 0) return 102;
          save_settings();
          return 0;
        },
        printed);
    if (c.copy) {
      EXPECT_EQ(result, c.written ? 1 : 0);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(read_file(printed), c.written ? "" : "impossible d'enregistrer vorpex.ini\n");
    }
    const std::string now = read_file(file);
    if (c.written) {
      EXPECT_EQ(now.substr(0, c.copy ? 9 : 16), c.copy ? "new bytes" : "# Vorpex setting");
    } else {
      EXPECT_EQ(now, "old");
    }
    EXPECT_EQ(mode_of(file), c.file_mode);
    EXPECT_EQ(names_in(folder), std::set<std::string>{c.copy ? "file" : "vorpex.ini"});
    chmod(folder.c_str(), 0777);
  }
}

// Where the new file beside the old one cannot be made for any reason but
// permission, nothing is written in place: a file in the way of the name the
// new file would have is no reason to write over the old one.
TEST(FileWrite, OnlyAFolderRefusingPermissionWritesInPlace) {
  TempDir dir;
  write_file(dir.path + "source", "new bytes");
  const std::string file = dir.path + std::string(255, 'f');
  write_file(file, "old");
  // The new file's name is the old name and a word; too long, it is the
  // word alone. Every such name taken by a folder that cannot be opened
  // for writing.
  for (int n = 1; n <= 1000; n++) make_dir(dir.path + "vorpex-partial-" + std::to_string(n));
  EXPECT_EQ(copy_file(dir.path + "source", file), 0);
  EXPECT_EQ(read_file(file), "old");
}

} // namespace
