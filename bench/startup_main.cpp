// Start-up to the first frame pushed: changes to the run folder given as
// the first argument (the program's own folder on the console), points the
// card at the second, runs the product's start-up and one browser frame,
// and ends. Under valgrind's massif, with VORPEX_BENCH_SNAPSHOT set, it also
// takes a heap snapshot while the frame is on the screen.
#include "app/program.h"
#include "platform/platform.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define VORPEX_HAVE_VALGRIND 1
#endif
#endif

int main(int argc, char** argv) {
  if (argc < 2 || chdir(argv[1]) != 0) {
    fprintf(stderr, "usage: vorpex_bench_startup RUN_FOLDER [CARD_FOLDER]\n");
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
  SDL_Quit();
  return 0;
}
