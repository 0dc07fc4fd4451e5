// The console: the card at /mnt/sd/, the joystick driver's button events as
// they come, the screen as the video surface, the real clock register.
#include "platform/platform.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace {
std::string card_root = "/mnt/sd/";
}

// The pointer is into card_root itself, so a later platform_set_card_root can leave it dangling.
const char* platform_card_root() { return card_root.c_str(); }
void platform_set_card_root(const char* path) { card_root = path; }

SDL_Surface* platform_open_display() {
  screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 16, SDL_SWSURFACE);
  return screen;
}

void platform_update_rect(SDL_Surface* surface, int x, int y, int w, int h) {
  SDL_UpdateRect(surface, x, y, static_cast<Uint32>(w), static_cast<Uint32>(h));
}

// Other events are dropped inside the loop, so a button event queued behind them is still found by
// the same call. *record is written only when 1 is returned.
int platform_poll_event(SDL_Event* record) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP) {
      *record = event;
      return 1;
    }
    if (event.type == SDL_QUIT) {
      SDL_Quit();
      exit(0);
    }
  }
  return 0;
}

uint32_t platform_ticks() { return SDL_GetTicks(); }

int platform_open_clock_device() { return open("/dev/mem", O_RDWR); }

volatile uint16_t* platform_map_clock_registers(int fd) {
  if (fd < 0) return NULL;
  void* block = mmap(NULL, 0x10000, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0xC0000000);
  // mmap reports failure as MAP_FAILED, which is not NULL, so it is turned into the NULL that
  // callers are told to expect.
  if (block == MAP_FAILED) return NULL;
  return static_cast<volatile uint16_t*>(block);
}

// The PLL register at 0xC0000910 holds the multiplier m, minus 8, in its
// high byte: the clock is m x 7.3728 MHz / 3 from the crystal.
long long platform_console_hz() {
  static volatile uint16_t* registers = NULL;
  static bool opened = false;
  if (!opened) {
    opened = true;
    const int fd = platform_open_clock_device();
    registers = platform_map_clock_registers(fd);
    if (fd >= 0) close(fd);
  }
  if (!registers) return 200000000LL;
  const long long m = (registers[0x910 / 2] >> 8) + 8;
  return m * 7372800LL / 3;
}
