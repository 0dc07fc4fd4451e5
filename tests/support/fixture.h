// Helpers for tests: temporary folders, files, and a started program on the
// dummy video driver.
#pragma once

#include "shared/files.h"

#include <set>
#include <stdint.h>
#include <string>

// A fresh temporary folder, removed with its content when the test ends.
struct TempDir {
  std::string path; // ends in "/"
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
bool exists(const std::string& path);
void make_dir(const std::string& path);
// Names in a folder of the disk, "." and ".." left out.
std::set<std::string> names_in(const std::string& folder);
// Sets the modification time (local time of the test's time zone).
void set_mtime(const std::string& path, int year, int month, int day, int hour, int minute, int second);

// How many tests this process has started, the running one included: 1
// under ctest, which starts a process for every test.
int tests_started();

// Starts the program in a fresh card folder on the dummy video driver: the
// working directory becomes dir, with the shipped lng/english.lng and, when
// config_lines are given, a vorpex.ini holding them (after a path_start line
// for the card); the card root is dir/card/; start-up runs up to the first
// frame. Returns the card folder.
std::string start_in(const TempDir& dir, const std::string& config_lines = "");
// The same in any folder (ending in "/"), such as a card mounted for the test.
std::string start_in_folder(const std::string& folder, const std::string& config_lines = "");
// Runs browser frames until the script is used up, plus extra frames.
void run_frames(int extra = 1);
// A pixel of the screen, as 16-bit value, and the screen format's colour.
uint16_t pixel(int x, int y);
uint16_t rgb(int r, int g, int b);
