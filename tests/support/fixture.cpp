/*
 * Builds the surroundings a test needs and starts the program in them. start_in_folder fills a
 * folder with the language file and optional settings before calling start_up, and run_frames then
 * calls browser_frame while scripted input is pending. Environment, working directory, card root
 * and script are process-wide, so a later start replaces them.
 */
#include "support/fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include <fstream>
#include <sstream>

TempDir::TempDir() {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char pattern[] = "/tmp/vorpex-test-XXXXXX";
  char* made = mkdtemp(pattern);
  path = made ? std::string(made) + "/" : std::string("/tmp/");
}

TempDir::~TempDir() {
  // The fallback path "/tmp/" is exactly five characters long, so this condition keeps the shared
  // folder from being removed.
  if (path.size() > 5) remove_tree(path);
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

void make_dir(const std::string& path) { mkdir(path.c_str(), 0777); }

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (struct dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

void set_mtime(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
  struct tm t = {};
  // struct tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time applies.
  t.tm_isdst = -1;
  struct utimbuf times;
  times.actime = times.modtime = mktime(&t);
  utime(path.c_str(), &times);
}

#include "app/program.h"
#include "core/frame.h"
#include "platform/platform.h"
#include "platform/script.h"

std::string start_in(const TempDir& dir, const std::string& config_lines) {
  return start_in_folder(dir.path, config_lines);
}

std::string start_in_folder(const std::string& folder, const std::string& config_lines) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("TZ", "UTC", 1);
  tzset();
  std::string card = folder + "card/";
  make_dir(card);
  if (chdir(folder.c_str()) != 0) return card;
  make_dir(folder + "lng");
  write_file(folder + "lng/english.lng", read_file(VORPEX_SOURCE_DIR "/assets/lng/english.lng"));
  if (!config_lines.empty()) {
    std::string ini = "path_start: " + card + "\n" + config_lines;
    write_file(folder + "vorpex.ini", ini);
  }
  platform_set_card_root(card.c_str());
  script_clear();
  script_set_idle_limit(100000);
  start_up();
  return card;
}

void run_frames(int extra) {
  for (int guard = 0; script_pending() > 0 && guard < 1000000; guard++) browser_frame();
  for (int k = 0; k < extra; k++) browser_frame();
}

uint16_t pixel(int x, int y) {
  if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
  // pitch is a row's length in bytes and may include padding, so y moves a byte pointer before x
  // indexes 16-bit pixels.
  uint16_t value =
      reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(screen->pixels) + y * screen->pitch)[x];
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  return value;
}

uint16_t rgb(int r, int g, int b) {
  return static_cast<uint16_t>(
      SDL_MapRGB(screen->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)));
}
