// Start-up, the browser's frame loop and the hand-over at shutdown.
#include "app/program.h"

#include "app/browser.h"
#include "core/browsing.h"
#include "core/layout.h"
#include "core/settings_record.h"
#include "device/clock.h"
#include "device/stats.h"
#include "model/entries.h"
#include "platform/count_of.h"
#include "platform/platform.h"
#include "settings/associations.h"
#include "settings/config.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "ui/draw.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

// Runs the browser from start to hand-over: run_program sets up once, repeats browser_frame until
// quitting is confirmed, then shuts down. Each turn draws before it polls, so what an event
// changes shows in the next turn's picture. The turns pass state on through browser_loop, the
// event record and full_update_done.
BrowserLoop browser_loop;

namespace {
SDL_Joystick* joystick = NULL;

const char* const banner[] = {
    "__     __  ___   ____   ____   _____ __  __",       "\\ \\   / / / _ \\ |  _ \\ |  _ \\ | ____|\\ \\/ /",
    " \\ \\ / / | | | || |_) || |_) ||  _|   \\  / ",    "  \\ V /  | |_| ||  _ < |  __/ | |___  /  \\ ",
    "   \\_/    \\___/ |_| \\_\\|_|    |_____|/_/\\_\\", "",
};
} // namespace

void start_up() {
  for (size_t k = 0; k < count_of(banner); k++) puts(banner[k]);
  puts("v0.4.7");
  print_memory_used();
  print_memory_free();
  read_card_space(CARD_SPACE_AT_START);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
    printf("SDL_Init: %s\n", SDL_GetError());
    exit(1);
  }
  if (!platform_open_display()) {
    printf("SDL_SetVideoMode: %s\n", SDL_GetError());
    SDL_Quit();
    exit(1);
  }
  SDL_ShowCursor(SDL_DISABLE);
  joystick = SDL_JoystickOpen(0);
  // The whole working directory, however long: it names the files beside
  // the program and the program itself for a restart.
  if (char* cwd = getcwd(NULL, 0)) {
    start_dir = cwd;
    free(cwd);
  }
  // Settings come first: the language and the clock speed below are taken from them.
  load_settings();
  // A stored number past the list falls back to the first language: with 3 languages, 5 loads
  // entry 0. An empty list loads none.
  if (language_count > 0) load_language(language_list[settings.language < language_count ? settings.language : 0]);
  load_associations();
  load_skin();
  compose_browser_background();
  set_cpu_clock(static_cast<uint32_t>(settings.speed));
  rescan();
  build_glyph_x();
  build_browser_tables();
  tool_state.tool = TOOL_EXPLORE;
  print_memory_used();
  print_memory_free();
  browser_loop.tool_hint = false;
  prompt = PROMPT_NONE;
  browser_loop.quit = false;
  browser_loop.hold = hold_counter(0, HOLD_NO_WRAP);
  // The record is kept while the queue is empty, so until a first event arrives it must read as no
  // button.
  event_record.type = SDL_NOEVENT;
}

void show_browser_frame() {
  draw_browser_frame();
  if (full_update_done == 0) {
    // SDL takes four zeros as the whole screen.
    platform_update_rect(screen, 0, 0, 0, 0);
    full_update_done = 1;
  } else {
    platform_update_rect(screen, LIST_AREA_X, LIST_AREA_Y, LIST_AREA_W, LIST_AREA_H);
  }
}

bool browser_frame() {
  show_browser_frame();
  platform_poll_event(&event_record);
  if (handle_browser_event()) browser_loop.quit = true;
  return !browser_loop.quit;
}

void shut_down() {
  print_memory_used();
  // Text still in the stdio buffer would be lost once exec replaces the process.
  fflush(stdout);
  if (joystick) SDL_JoystickClose(joystick);
  joystick = NULL;
  // argv needs writable characters, so it points into a copy that lives until the call is over.
  std::string file = settings.quit_file;
  char* argv[] = {&file[0], NULL};
  platform_exec(settings.quit_dir.c_str(), file.c_str(), argv);
}

int run_program() {
  start_up();
  while (browser_frame()) {
  }
  shut_down();
  SDL_Quit();
  return 0;
}
