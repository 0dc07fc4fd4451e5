// Scripted button input for the desktop build (see script.h).
#include "platform/script.h"

#include "platform/buttons.h"
#include "platform/platform.h"

#include <SDL.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <deque>

namespace {

// Queues button input as steps and plays it back through the program's own polls, which take the
// steps from the front. Snapshots, clock advances and saves run inside a poll without ending it; a
// press, a release or an idle frame ends it. The copies taken and the clock skew stay for later
// queries until script_clear.
enum StepKind {
  STEP_PRESS,
  STEP_RELEASE,
  STEP_IDLE,
  STEP_SNAPSHOT,
  STEP_ADVANCE,
  STEP_SAVE,
  STEP_END
};

struct Step {
  StepKind kind;
  long value;       // button, idle frames or milliseconds
  std::string path; // where STEP_SAVE writes
};

std::deque<Step> steps;
std::vector<std::vector<uint16_t> > shots;
uint32_t skew_ms = 0;
long idle_limit = 0;
// Counted only while a limit is set, and put back to 0 only by script_clear: steps added later do
// not restart it.
long polls_after_end = 0;

// The copy is always 320x240 without padding, so pixel (5, 2) is at 2 * 320 + 5 = 645. What a
// smaller screen, or none, does not cover stays 0.
std::vector<uint16_t> copy_screen() {
  std::vector<uint16_t> pixels(SCREEN_W * SCREEN_H, 0);
  if (!screen) return pixels;
  if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
  const int w = screen->w < SCREEN_W ? screen->w : SCREEN_W;
  const int h = screen->h < SCREEN_H ? screen->h : SCREEN_H;
  for (int y = 0; y < h; y++) {
    const uint16_t* row =
        reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(screen->pixels) + y * screen->pitch);
    for (int x = 0; x < w; x++) pixels[y * SCREEN_W + x] = row[x];
  }
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  return pixels;
}

bool save_png(const std::string& path) { return screen && save_surface_png(screen, path); }

void add(StepKind kind, long value, const std::string& path) {
  Step step;
  step.kind = kind;
  step.value = value;
  step.path = path;
  steps.push_back(step);
}
void add(StepKind kind, long value) { add(kind, value, std::string()); }

} // namespace

namespace {

// Writes the surface as an RGB PNG to an open file, one row at a time
// through row (3 bytes a pixel). libpng reports a failure by a longjmp back
// to the setjmp below, so nothing here has a destructor: the caller owns the
// file and the row.
bool write_png(FILE* out, SDL_Surface* surface, uint8_t* row) {
  const int w = surface->w, h = surface->h, bytes = surface->format->BytesPerPixel;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, NULL);
    return false;
  }
  // png and info are set before this point and not changed until they are destroyed, so they still
  // hold after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; y++) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const uint8_t* line = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < w; x++) {
      Uint32 value = 0;
      memcpy(&value, line + x * bytes, static_cast<size_t>(bytes));
      // The bytes were copied to the lowest addresses, which on a big-endian machine are the high
      // end of value: a 2-byte pixel must come down by 16 bits.
      if (SDL_BYTEORDER == SDL_BIG_ENDIAN) value >>= 8 * (4 - bytes);
      SDL_GetRGB(value, surface->format, &row[x * 3], &row[x * 3 + 1], &row[x * 3 + 2]);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    png_write_row(png, row);
  }
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

bool save_surface_png(SDL_Surface* surface, const std::string& path) {
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return false;
  // The extra byte keeps the row from being empty at width 0, where &row[0] would not be valid.
  std::vector<uint8_t> row(static_cast<size_t>(surface->w) * 3 + 1);
  const bool written = write_png(out, surface, &row[0]);
  // fclose comes first so that the file is closed even when writing failed; its own failure counts
  // too, as the last bytes may reach the disk only then.
  return fclose(out) == 0 && written;
}

// The idle limit is a setting, not part of the script, and stays as it was.
void script_clear() {
  steps.clear();
  shots.clear();
  skew_ms = 0;
  polls_after_end = 0;
}
void script_press(int button) { add(STEP_PRESS, button); }
void script_release(int button) { add(STEP_RELEASE, button); }
// Held for 3 frames, a tap takes five polls: the press, three with nothing, the release.
void script_tap(int button, int held_frames) {
  script_press(button);
  if (held_frames > 0) script_idle(held_frames);
  script_release(button);
}
void script_idle(int frames) {
  // A queued idle step takes at least one poll, even with a count of 0, so none is queued for 0 or
  // less.
  if (frames > 0) add(STEP_IDLE, frames);
}
void script_snapshot() { add(STEP_SNAPSHOT, 0); }
void script_advance_ms(uint32_t ms) { add(STEP_ADVANCE, static_cast<long>(ms)); }
void script_save_png(const std::string& path) { add(STEP_SAVE, 0, path); }
void script_end() { add(STEP_END, 0); }
int script_pending() { return static_cast<int>(steps.size()); }
void script_set_idle_limit(long polls) { idle_limit = polls; }
int script_snapshot_count() { return static_cast<int>(shots.size()); }
uint16_t script_snapshot_pixel(int shot, int x, int y) {
  // Out of range reads as 0, which a black pixel gives as well.
  if (shot < 0 || shot >= static_cast<int>(shots.size()) || x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return 0;
  return shots[shot][y * SCREEN_W + x];
}
uint32_t script_clock_skew() { return skew_ms; }

int script_poll(void* sdl_event) {
  SDL_Event* event = static_cast<SDL_Event*>(sdl_event);
  while (!steps.empty()) {
    // A reference into the queue: each case must finish with step before pop_front destroys it.
    Step& step = steps.front();
    switch (step.kind) {
    case STEP_SNAPSHOT:
      shots.push_back(copy_screen());
      steps.pop_front();
      continue;
    case STEP_ADVANCE:
      skew_ms += static_cast<uint32_t>(step.value);
      steps.pop_front();
      continue;
    case STEP_SAVE:
      if (!save_png(step.path)) fprintf(stderr, "cannot write %s\n", step.path.c_str());
      steps.pop_front();
      continue;
    case STEP_END:
      steps.pop_front();
      SDL_Quit();
      exit(0);
    case STEP_IDLE:
      // Counts down in place at the front of the queue: 3 becomes 2, 1, then 0 on the third poll,
      // which removes the step.
      if (--step.value <= 0) steps.pop_front();
      return 0;
    case STEP_PRESS:
    case STEP_RELEASE: {
      *event = button_event(static_cast<int>(step.value), step.kind == STEP_PRESS);
      steps.pop_front();
      return 1;
    }
    }
  }
  // Reached only with the queue empty. With a limit of 2 the third such poll ends the process,
  // with status 3; _Exit runs no exit handlers.
  if (idle_limit > 0 && ++polls_after_end > idle_limit) {
    fprintf(stderr, "the script ran out and the program is still waiting for input\n");
    fflush(stderr);
    _Exit(3);
  }
  return 0;
}
