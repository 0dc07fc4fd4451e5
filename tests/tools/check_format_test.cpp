// scripts/check-format outside a git checkout: in a source archive, with no
// git at hand, it checks the files git lists, reads nothing of standard
// input, and fails with a plain line when it finds no file to check.
#include "support/fixture.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string source = VORPEX_SOURCE_DIR;

std::string quoted(const std::string& word) { return "'" + word + "'"; }

struct Ran {
  int status; // the exit status, or -1 when the shell did not exit
  std::string out, err;
};

// Runs a command line in the shell, with standard input the file given.
Ran run(const std::string& command, const std::string& input, const TempDir& dir) {
  const std::string out = dir.path + "out.txt", err = dir.path + "err.txt";
  const int status = system(("(" + command + ") <" + quoted(input) + " >" + quoted(out) + " 2>" + quoted(err)).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool is_source(const std::string& name) {
  for (const char* ending : {".c", ".cc", ".cpp", ".h", ".hpp"}) {
    const std::string e = ending;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

// A folder of links to every program of $PATH but git: a system without
// git, as far as the script can tell.
std::string path_without_git(const TempDir& dir) {
  const std::string bin = dir.path + "bin/";
  make_dir(bin);
  std::istringstream path(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  for (std::string folder; std::getline(path, folder, ':');) {
    if (folder.empty()) continue;
    DIR* d = opendir(folder.c_str());
    if (!d) continue;
    while (struct dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name == "git" || name.compare(0, 4, "git-") == 0) continue;
      if (symlink((folder + "/" + name).c_str(), (bin + name).c_str()) != 0) continue; // an earlier folder's wins
    }
    closedir(d);
  }
  return bin;
}

// The source tree as `git archive` exports it, with the script under test
// (the tree's own, committed or not) in it; with a fatal failure where git
// or a checkout is missing.
void export_tree(const TempDir& dir, const std::string& to) {
  make_dir(to);
  const Ran exported =
      run("cd " + quoted(source) + " && git archive --format=tar HEAD | tar -x -C " + quoted(to), "/dev/null", dir);
  ASSERT_EQ(exported.status, 0) << "cannot export the tree with git archive: " << exported.err;
  write_file(to + "scripts/check-format", read_file(source + "/scripts/check-format"));
  ASSERT_EQ(chmod((to + "scripts/check-format").c_str(), 0755), 0);
}

TEST(CheckFormat, ASourceArchiveWithoutGitChecksTheFilesGitLists) {
  if (!exists(source + "/.git") || system("git --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the source tree is not a git checkout, or git is missing: nothing to export it with";
  TempDir dir;
  // git's list of the files committed, from an index of HEAD of its own (the
  // checkout's index may hold files not committed yet).
  const Ran listed = run("cd " + quoted(source) + " && GIT_INDEX_FILE=" + quoted(dir.path + "index") +
                             " git read-tree HEAD && GIT_INDEX_FILE=" + quoted(dir.path + "index") +
                             " git ls-files -- src tests tools bench fuzz",
                         "/dev/null", dir);
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> expected;
  for (const std::string& name : lines_of(listed.out))
    if (is_source(name)) expected.push_back(name);
  ASSERT_GE(expected.size(), 100u) << listed.out;

  const std::string tree = dir.path + "tree/";
  export_tree(dir, tree);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(exists(tree + ".git"));
  const std::string bin = path_without_git(dir);
  ASSERT_FALSE(exists(bin + "git"));
  const std::string script = "PATH=" + quoted(bin) + " " + quoted(tree + "scripts/check-format");
  // A build folder in the tree is not the tree's.
  make_dir(tree + "tests/build");
  write_file(tree + "tests/build/generated.cpp", "int   generated ;\n");

  const Ran list = run(script + " --list", "/dev/null", dir);
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(lines_of(list.out), expected) << list.out;

  // The check passes on the tree as committed, and fails on a file laid out
  // otherwise, with standard input a file the script must not read.
  write_file(dir.path + "input.cpp", "int   from_standard_input ;\n");
  const Ran clean = run(script, dir.path + "input.cpp", dir);
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.err.find("from_standard_input"), std::string::npos) << clean.err;
  write_file(tree + "src/core/text.h", read_file(tree + "src/core/text.h") + "int   badly_laid ;\n");
  const Ran dirty = run(script, dir.path + "input.cpp", dir);
  EXPECT_NE(dirty.status, 0);
  EXPECT_NE(dirty.err.find("src/core/text.h"), std::string::npos) << dirty.err;
  EXPECT_EQ(dirty.err.find("from_standard_input"), std::string::npos) << dirty.err;
}

TEST(CheckFormat, ATreeWithNoFileToCheckFails) {
  TempDir dir;
  const std::string tree = dir.path + "tree/";
  make_dir(tree);
  make_dir(tree + "scripts");
  make_dir(tree + "src");
  write_file(tree + "src/notes.txt", "not a source file\n");
  write_file(tree + "scripts/check-format", read_file(source + "/scripts/check-format"));
  ASSERT_EQ(chmod((tree + "scripts/check-format").c_str(), 0755), 0);
  write_file(dir.path + "input.cpp", "int   from_standard_input ;\n");
  const std::string bin = path_without_git(dir);
  for (const char* options : {"", "--fix", "--list"}) {
    SCOPED_TRACE(options);
    const Ran ran = run("PATH=" + quoted(bin) + " " + quoted(tree + "scripts/check-format") + " " + options,
                        dir.path + "input.cpp", dir);
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    EXPECT_EQ(ran.err, "check-format: no C or C++ file found in src tests tools bench fuzz\n");
    EXPECT_EQ(ran.out, "");
  }
}

} // namespace
