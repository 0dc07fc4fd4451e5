// vorpex-check FILE.lng | SKIN_FOLDER/ ...: judges language files and skin
// folders the way the program reads them. One finding a line,
// "FILE:LINE: error: text" or "FILE:LINE: warning: text", then a summary
// line; the exit status is 1 when there were errors, 2 for a wrong call.
// A folder is judged as a skin, anything else as a language file.
#include "check.h"

#include "core/frame.h"
#include "shared/files.h"
#include "shared/screen.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace {

bool ends_in_lng(const char* path) {
  size_t length = strlen(path);
  return length >= 4 && strcmp(path + length - 4, ".lng") == 0;
}

// The skin pictures are converted to the screen's format, as on the
// console: a 320x240 16-bit video mode on SDL's dummy driver.
bool open_video() {
  if (screen) return true;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  return open_screen();
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2 || strcmp(argv[1], "--help") == 0) {
    fprintf(stderr, "usage: vorpex-check lng/NAME.lng | skin/NAME/ ...\n");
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
    } else {
      check_language_file(argv[k], stdout, &count);
    }
  }
  printf("%d error%s, %d warning%s\n", count.errors, count.errors == 1 ? "" : "s", count.warnings,
         count.warnings == 1 ? "" : "s");
  if (screen) SDL_Quit();
  return count.errors > 0 ? 1 : 0;
}
