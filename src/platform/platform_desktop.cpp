// Desktop preview: the card is a folder of the host, keys stand for the
// console's buttons, the 320x240 screen is shown scaled in a window and
// frames are paced to 60 a second. Under SDL's dummy video driver nothing
// is scaled or paced. The clock register is kept in memory.
#include "platform/buttons.h"
#include "platform/count_of.h"
#include "platform/desktop.h"
#include "platform/platform.h"
#include "platform/script.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#ifndef VORPEX_CARD_ROOT
#define VORPEX_CARD_ROOT "/mnt/sd/"
#endif
#ifndef VORPEX_WINDOW_SCALE
#define VORPEX_WINDOW_SCALE 2
#endif

namespace {

std::string card_root = VORPEX_CARD_ROOT;

SDL_Surface* window = NULL; // the real video surface
SDL_Surface* shown = NULL;  // the 320x240 surface the program draws into
int scale = 1;
bool paced = false;
Uint32 next_frame_ms = 0;

const int FRAME_MS_TIMES_3 = 50; // 60 frames a second: 16.67 ms, kept in thirds

Uint32 frame_thirds = 0; // accumulated thirds of a millisecond

// Keys of the desktop and the console buttons they stand for.
struct KeyButton {
  SDLKey key;
  Uint8 button;
};
const KeyButton key_buttons[] = {
    {SDLK_UP, BUTTON_UP},
    {SDLK_KP8, BUTTON_UP},
    {SDLK_DOWN, BUTTON_DOWN},
    {SDLK_KP2, BUTTON_DOWN},
    {SDLK_LEFT, BUTTON_LEFT},
    {SDLK_KP4, BUTTON_LEFT},
    {SDLK_RIGHT, BUTTON_RIGHT},
    {SDLK_KP6, BUTTON_RIGHT},
    {SDLK_KP7, BUTTON_UP_LEFT},
    {SDLK_KP9, BUTTON_UP_RIGHT},
    {SDLK_KP1, BUTTON_DOWN_LEFT},
    {SDLK_KP3, BUTTON_DOWN_RIGHT},
    {SDLK_RETURN, BUTTON_START},
    {SDLK_KP_ENTER, BUTTON_START},
    {SDLK_BACKSPACE, BUTTON_SELECT},
    {SDLK_l, BUTTON_L},
    {SDLK_r, BUTTON_R},
    {SDLK_a, BUTTON_A},
    {SDLK_b, BUTTON_B},
    {SDLK_y, BUTTON_Y},
    {SDLK_x, BUTTON_X},
    {SDLK_PLUS, BUTTON_VOLUME_UP},
    {SDLK_EQUALS, BUTTON_VOLUME_UP},
    {SDLK_KP_PLUS, BUTTON_VOLUME_UP},
    {SDLK_MINUS, BUTTON_VOLUME_DOWN},
    {SDLK_KP_MINUS, BUTTON_VOLUME_DOWN},
    {SDLK_c, BUTTON_CLICK},
};

int button_of_key(SDLKey key) {
  for (size_t k = 0; k < count_of(key_buttons); k++)
    if (key_buttons[k].key == key) return key_buttons[k].button;
  return -1;
}

// Turns a desktop event into the console event it stands for. Returns 0 for
// events the console never produces.
int translate(SDL_Event* event) {
  switch (event->type) {
  case SDL_JOYBUTTONDOWN:
  case SDL_JOYBUTTONUP: return 1;
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    int button = button_of_key(event->key.keysym.sym);
    if (button < 0) return 0;
    *event = button_event(button, event->type == SDL_KEYDOWN);
    return 1;
  }
  case SDL_QUIT: SDL_Quit(); exit(0);
  default: return 0;
  }
}

// Copies a rectangle of the drawing surface into the window, each pixel
// repeated scale times in both directions.
void copy_scaled(int x, int y, int w, int h) {
  if (SDL_MUSTLOCK(window)) SDL_LockSurface(window);
  for (int row = y; row < y + h; row++) {
    const uint16_t* from = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(shown->pixels) + row * shown->pitch);
    uint8_t* first = static_cast<uint8_t*>(window->pixels) + row * scale * window->pitch;
    uint16_t* to = reinterpret_cast<uint16_t*>(first) + x * scale;
    for (int col = x; col < x + w; col++)
      for (int k = 0; k < scale; k++) *to++ = from[col];
    for (int k = 1; k < scale; k++)
      memcpy(first + k * window->pitch + x * scale * 2, first + x * scale * 2, static_cast<size_t>(w) * scale * 2);
  }
  if (SDL_MUSTLOCK(window)) SDL_UnlockSurface(window);
}

void pace() {
  if (!paced) return;
  Uint32 now = SDL_GetTicks();
  if (next_frame_ms == 0 || now > next_frame_ms + 100) next_frame_ms = now;
  if (next_frame_ms > now) SDL_Delay(next_frame_ms - now);
  frame_thirds += FRAME_MS_TIMES_3;
  next_frame_ms += frame_thirds / 3;
  frame_thirds %= 3;
}

uint16_t clock_block[32768]; // 64 KiB register block kept in memory
int clock_opens = 0;

// The reference work that tells how fast this machine decodes: inflating
// REFERENCE_BYTES of text of sixteen letters, deflated. Callgrind counts
// REFERENCE_INSTRUCTIONS for one round of it here (x86-64, zlib has no SIMD
// in its inflate); the console's ARM920T is taken to spend a cycle for each
// of them, as its decoders, without SIMD, spend about one cycle an
// instruction. The rounds go on for at least REFERENCE_MICROSECONDS of
// processor time, so that the clock's grain is a small part of it.
const size_t REFERENCE_BYTES = 64 << 10;
const long long REFERENCE_INSTRUCTIONS = 2600000;
const long long REFERENCE_MICROSECONDS = 20000;

// The console's cycles a second of processor time here stands for.
long long measured_console_hz() {
  static unsigned char text[REFERENCE_BYTES], back[REFERENCE_BYTES];
  static unsigned char deflated[REFERENCE_BYTES + 1024];
  unsigned long seed = 1;
  for (size_t k = 0; k < REFERENCE_BYTES; k++) {
    seed = seed * 1103515245UL + 12345UL;
    text[k] = static_cast<unsigned char>('a' + ((seed >> 16) & 15));
  }
  uLongf deflated_size = sizeof deflated;
  if (compress2(deflated, &deflated_size, text, REFERENCE_BYTES, 6) != Z_OK) return 200000000LL;
  long long rounds = 0, began = 0, took = 0;
  for (;;) {
    uLongf back_size = sizeof back;
    if (uncompress(back, &back_size, deflated, deflated_size) != Z_OK) return 200000000LL;
    // The first round, untimed, brings the code and the tables in.
    if (rounds == 0) began = platform_cpu_time();
    took = platform_cpu_time() - began;
    if (took >= REFERENCE_MICROSECONDS) break;
    rounds++;
  }
  return rounds * REFERENCE_INSTRUCTIONS * 1000000LL / took;
}

} // namespace

const char* platform_card_root() { return card_root.c_str(); }
void platform_set_card_root(const char* path) { card_root = path; }

SDL_Surface* platform_open_display() {
  char driver[32] = "";
  SDL_VideoDriverName(driver, sizeof driver);
  bool dummy = strcmp(driver, "dummy") == 0;
  scale = dummy || VORPEX_WINDOW_SCALE < 1 ? 1 : VORPEX_WINDOW_SCALE;
  paced = !dummy;
  SDL_WM_SetCaption("Vorpex", "Vorpex");
  window = SDL_SetVideoMode(SCREEN_W * scale, SCREEN_H * scale, 16, SDL_SWSURFACE);
  if (!window) return NULL;
  if (scale == 1) {
    shown = window;
  } else {
    const SDL_PixelFormat* f = window->format;
    shown = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 16, f->Rmask, f->Gmask, f->Bmask, 0);
  }
  screen = shown;
  return shown;
}

namespace {
int last_update[4] = {NO_PUSH, NO_PUSH, NO_PUSH, NO_PUSH};
}

void platform_last_update(int* x, int* y, int* w, int* h) {
  *x = last_update[0];
  *y = last_update[1];
  *w = last_update[2];
  *h = last_update[3];
}

void platform_update_rect(SDL_Surface* surface, int x, int y, int w, int h) {
  last_update[0] = x;
  last_update[1] = y;
  last_update[2] = w;
  last_update[3] = h;
  if (!window || surface != shown) {
    SDL_UpdateRect(surface, x, y, static_cast<Uint32>(w), static_cast<Uint32>(h));
    return;
  }
  if (w == 0 && h == 0 && x == 0 && y == 0) {
    w = SCREEN_W;
    h = SCREEN_H;
  }
  if (scale != 1) copy_scaled(x, y, w, h);
  SDL_UpdateRect(window, x * scale, y * scale, static_cast<Uint32>(w * scale), static_cast<Uint32>(h * scale));
  pace();
}

int platform_poll_event(SDL_Event* record) {
  if (script_pending() > 0) return script_poll(record);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (translate(&event)) {
      *record = event;
      return 1;
    }
  }
  return script_poll(record);
}

uint32_t platform_ticks() { return SDL_GetTicks() + script_clock_skew(); }

int platform_open_clock_device() {
  clock_opens++;
  return 1000 + clock_opens;
}

volatile uint16_t* platform_map_clock_registers(int fd) {
  if (fd < 0) return NULL;
  return clock_block;
}

int platform_clock_device_opens() { return clock_opens; }

long long platform_console_hz() {
  static long long hz = 0;
  if (hz == 0) {
    // libjpeg decodes the pictures after this without SIMD, as the
    // console's does: its speed here is then the one measured.
    setenv("JSIMD_FORCENONE", "1", 0);
    hz = measured_console_hz();
  }
  return hz;
}
uint16_t platform_clock_register(unsigned offset) { return clock_block[(offset / 2) % 32768]; }
