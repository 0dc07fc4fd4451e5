// Start-up to the first frame pushed: changes to the run folder given as
// the first argument (the program's own folder on the console), points the
// card at the second, runs the product's start-up and one browser frame,
// and ends. Under valgrind's callgrind with
// --toggle-collect=run_to_first_frame* it counts the instructions from main
// to the first frame pushed. Under valgrind's massif, with
// VORPEX_BENCH_SNAPSHOT set, it also takes a heap snapshot while the frame
// is on the screen.
//
// With "idle N", "scroll N", "draw N" or "blit N" after the two folders it
// then runs N more frames, and under callgrind started with
// --collect-atstart=no it counts the instructions of those N frames only:
//   idle    browser frames, untouched
//   scroll  browser frames with the down button held, past the delay after
//           which every frame moves the cursor one row
//   draw    the browser's draw and push alone (show_browser_frame), as the
//           timed frames of the benchmark
//   blit    SDL_BlitSurface of a 320x240 picture of the screen's format
//           onto the screen, the timed frames' reference
#include "app/program.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "platform/platform.h"
#include "platform/script.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>) && __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#include <valgrind/valgrind.h>
#define VORPEX_HAVE_VALGRIND 1
#endif
#endif

// Everything main does up to the first frame pushed; callgrind counts it
// by its name. Returns 0 when the arguments are wrong.
__attribute__((noinline)) int run_to_first_frame(int argc, char** argv) {
  if (argc < 2 || chdir(argv[1]) != 0 || argc == 4 || argc > 5) return 0;
  if (argc > 2) platform_set_card_root(argv[2]);
  start_up();
  browser_frame();
  return 1;
}

int main(int argc, char** argv) {
  if (!run_to_first_frame(argc, argv)) {
    fprintf(stderr, "vorpex_bench_startup: usage: RUN_FOLDER [CARD_FOLDER [idle|scroll|draw|blit FRAMES]]\n");
    return 2;
  }
#ifdef VORPEX_HAVE_VALGRIND
  if (const char* snapshot = getenv("VORPEX_BENCH_SNAPSHOT")) {
    std::string command = std::string("snapshot ") + snapshot;
    VALGRIND_MONITOR_COMMAND(command.c_str());
  }
#endif
  if (argc == 5) {
    const std::string mode = argv[3];
    const int frames = atoi(argv[4]);
    SDL_Surface* picture = nullptr;
    if (mode == "scroll") script_press(BUTTON_DOWN);
    if (mode == "draw" || mode == "blit") {
      show_browser_frame();
      const SDL_PixelFormat* f = screen->format;
      picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, f->Rmask, f->Gmask, f->Bmask, 0);
      if (!picture) return 1;
      SDL_BlitSurface(screen, nullptr, picture, nullptr);
    } else {
      for (int k = 0; k <= settings.repetition_delay + 1; k++) browser_frame();
    }
#ifdef VORPEX_HAVE_VALGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
    for (int k = 0; k < frames; k++) {
      if (mode == "draw") show_browser_frame();
      else if (mode == "blit") SDL_BlitSurface(picture, nullptr, screen, nullptr);
      else browser_frame();
    }
#ifdef VORPEX_HAVE_VALGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
    if (picture) SDL_FreeSurface(picture);
  }
  SDL_Quit();
  return 0;
}
