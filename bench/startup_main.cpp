// Start-up to the first frame pushed: changes to the run folder given as
// the first argument (the program's own folder on the console), points the
// card at the second, runs the product's start-up and one browser frame,
// and ends. Under valgrind's massif, with VORPEX_BENCH_SNAPSHOT set, it also
// takes a heap snapshot while the frame is on the screen.
//
// With "idle N" or "scroll N" after the two folders it then runs N more
// browser frames, untouched or with the down button held (past the delay
// after which every frame moves the cursor one row), and under callgrind
// started with --collect-atstart=no it counts the instructions of those N
// frames only.
#include "app/program.h"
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

int main(int argc, char** argv) {
  if (argc < 2 || chdir(argv[1]) != 0 || argc == 4 || argc > 5) {
    fprintf(stderr, "usage: vorpex_bench_startup RUN_FOLDER [CARD_FOLDER [idle|scroll FRAMES]]\n");
    return 2;
  }
  if (argc > 2) platform_set_card_root(argv[2]);
  start_up();
  browser_frame();
#ifdef VORPEX_HAVE_VALGRIND
  if (const char* snapshot = getenv("VORPEX_BENCH_SNAPSHOT")) {
    std::string command = std::string("snapshot ") + snapshot;
    VALGRIND_MONITOR_COMMAND(command.c_str());
  }
#endif
  if (argc == 5) {
    const bool scroll = strcmp(argv[3], "scroll") == 0;
    const int frames = atoi(argv[4]);
    if (scroll) script_press(BUTTON_DOWN);
    for (int k = 0; k <= settings.repetition_delay + 1; k++) browser_frame();
#ifdef VORPEX_HAVE_VALGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
    for (int k = 0; k < frames; k++) browser_frame();
#ifdef VORPEX_HAVE_VALGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
  }
  SDL_Quit();
  return 0;
}
