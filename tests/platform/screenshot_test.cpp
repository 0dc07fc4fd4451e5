// Screenshots of the desktop's script player: a picture written whole, and
// a write that fails part way (the file system refuses more bytes) reported
// as a failure, with nothing of the writer left behind (the sanitizer run
// reports a leak when a failure skips a cleanup).
#include "platform/script.h"
#include "support/fixture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdint.h>
#include <sys/resource.h>

namespace {

// A picture that compresses badly: every pixel of its own colour.
SDL_Surface* noisy_picture() {
  SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  uint32_t seed = 1;
  for (int y = 0; y < picture->h; y++) {
    Uint8* row = static_cast<Uint8*>(picture->pixels) + y * picture->pitch;
    for (int x = 0; x < picture->w * 3; x++) {
      seed = seed * 1103515245u + 12345u;
      row[x] = Uint8(seed >> 16);
    }
  }
  return picture;
}

// The colour of a pixel of a 24-bit surface, as 0xRRGGBB.
uint32_t colour_at(SDL_Surface* surface, int x, int y) {
  const Uint8* at = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 3;
  const Uint32 value = SDL_BYTEORDER == SDL_BIG_ENDIAN ? Uint32(at[0] << 16 | at[1] << 8 | at[2])
                                                       : Uint32(at[2] << 16 | at[1] << 8 | at[0]);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

} // namespace

TEST(Screenshot, AWriteCutShortFailsAndTheNextOneSucceeds) {
  TempDir dir;
  SDL_Surface* picture = noisy_picture();
  ASSERT_NE(picture, nullptr);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct Case {
    rlim_t limit; // bytes the file may reach, 0 for no limit
    bool written;
  } table[] = {{20000, false}, {0, true}, {100, false}, {0, true}};
  for (const Case& c : table) {
    const std::string path = dir.path + "shot.png";
    struct rlimit limited = before;
    if (c.limit) limited.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = save_surface_png(picture, path);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_EQ(written, c.written) << c.limit;
    if (!c.written) continue;
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->w, 320);
    ASSERT_EQ(back->h, 240);
    ASSERT_EQ(back->format->BytesPerPixel, 3);
    int differing = 0;
    for (int y = 0; y < 240; y++) {
      for (int x = 0; x < 320; x++) differing += colour_at(back, x, y) != colour_at(picture, x, y);
    }
    EXPECT_EQ(differing, 0);
    SDL_FreeSurface(back);
  }
  signal(SIGXFSZ, SIG_DFL);
  SDL_FreeSurface(picture);
}
