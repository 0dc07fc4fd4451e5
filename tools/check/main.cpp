// vorpex-check FILE.lng | SKIN_FOLDER/ | vorpex.ini | vorpex.vqa ...: judges
// language files, skin folders and the settings files the way the program
// reads them. One finding a line, "FILE:LINE: error: text" or
// "FILE:LINE: warning: text", then a summary line; the exit status is 1
// when there were errors, 2 for a wrong call. A folder is judged as a skin,
// and so is a path that names nothing and ends in "/" or stands in skin/
// ("no such skin"); a file named vorpex.ini or vorpex.vqa as a settings
// file; anything else as a language file. A skin's contrast is measured by
// vorpex-replay beside this program.
#include "check.h"

#include "core/frame.h"
#include "shared/files.h"
#include "shared/screen.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// "vorpex.ini" and "vorpex.vqa", by their names beside the program.
bool is_settings_file(const char* path) {
  const char* name = strrchr(path, '/') ? strrchr(path, '/') + 1 : path;
  return strcmp(name, "vorpex.ini") == 0 || strcmp(name, "vorpex.vqa") == 0;
}

bool ends_in_lng(const char* path) {
  size_t length = strlen(path);
  return length >= 4 && strcmp(path + length - 4, ".lng") == 0;
}

// A path that names no file is meant as a skin when it ends in "/" or
// stands in a folder skin/, as a language file otherwise.
bool meant_as_skin(const char* path) {
  struct stat status;
  if (stat(path, &status) == 0 || ends_in_lng(path)) return false;
  std::string folder = path;
  if (!folder.empty() && folder.back() == '/') return true;
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return false;
  folder.resize(slash);
  const size_t before = folder.rfind('/');
  return folder.substr(before == std::string::npos ? 0 : before + 1) == "skin";
}

// The skin pictures are converted to the screen's format, as on the
// console: a 320x240 16-bit video mode on SDL's dummy driver.
bool open_video() {
  if (screen) return true;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  return open_screen();
}

// A program in the folder of this one.
std::string beside_this_program(const char* name) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, length > 0 ? static_cast<size_t>(length) : 0);
  return path.substr(0, path.rfind('/') + 1) + name;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2 || strcmp(argv[1], "--help") == 0) {
    fprintf(stderr, "usage: vorpex-check lng/NAME.lng | skin/NAME/ | vorpex.ini | vorpex.vqa ...\n");
    return 2;
  }
  CheckCount count = {0, 0};
  for (int k = 1; k < argc; k++) {
    if (leads_to_folder(argv[k]) && !ends_in_lng(argv[k])) {
      if (!open_video()) {
        fprintf(stderr, "vorpex-check: SDL cannot set a video mode: %s\n", SDL_GetError());
        return 2;
      }
      check_skin_folder(argv[k], stdout, &count);
      check_skin_contrast(argv[k], beside_this_program("vorpex-replay").c_str(), stdout, &count);
    } else if (is_settings_file(argv[k])) {
      check_settings_file(argv[k], stdout, &count);
    } else if (meant_as_skin(argv[k])) {
      check_skin_folder(argv[k], stdout, &count);
    } else {
      check_language_file(argv[k], stdout, &count);
    }
  }
  printf("%d error%s, %d warning%s\n", count.errors, count.errors == 1 ? "" : "s", count.warnings,
         count.warnings == 1 ? "" : "s");
  if (screen) SDL_Quit();
  return count.errors > 0 ? 1 : 0;
}
