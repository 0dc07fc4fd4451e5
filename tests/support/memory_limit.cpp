#include "support/memory_limit.h"

#include "platform/script.h"
#include "support/emulation.h"
#include "support/fixture.h"

#include <SDL.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

std::string memory_limit_unusable() {
#if defined(__SANITIZE_ADDRESS__)
  return "AddressSanitizer reserves address space beyond any limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return "AddressSanitizer reserves address space beyond any limit";
#endif
#endif
  if (under_emulation()) return "the emulator does not pass an address-space limit on";
  // Heap that earlier tests freed is room that the limit does not count.
  if (tests_started() > 1) return "other tests ran in this process before: the heap they freed is room the limit misses";
  return "";
}

bool limit_memory_to_now_plus(long long extra) {
  long long pages = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  if (!statm) return false;
  if (fscanf(statm, "%lld", &pages) != 1) pages = 0;
  fclose(statm);
  if (pages <= 0) return false;
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + extra);
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

bool write_plain_png(const std::string& path, int side, int r, int g, int b) {
  SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, side, side, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  if (!picture) return false;
  SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, Uint8(r), Uint8(g), Uint8(b)));
  const bool written = save_surface_png(picture, path);
  SDL_FreeSurface(picture);
  return written;
}
