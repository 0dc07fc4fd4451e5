// Helpers for tests: temporary folders, files, and a started program on the
// dummy video driver.
#pragma once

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
void remove_tree(const std::string& path);
// Sets the modification time (local time of the test's time zone).
void set_mtime(const std::string& path, int year, int month, int day, int hour, int minute, int second);
