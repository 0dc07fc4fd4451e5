// Brightness scaling of the background picture: the panels are the picture
// darkened (or lightened) by the gamma setting, once for a body and twice
// for a header.
#include "skins/skin.h"

#include "core/settings_record.h"

#include <string.h>

namespace {

// Every channel value scaled by the factor in single precision, truncated,
// and held within 0..255 (a NaN factor gives 0).
void build_scale_table(float factor, uint8_t table[256]) {
  for (int i = 0; i < 256; i++) {
    float scaled = static_cast<float>(i) * factor;
    if (!(scaled > 0.0f)) table[i] = 0;
    else if (scaled >= 255.0f) table[i] = 255;
    else table[i] = static_cast<uint8_t>(static_cast<unsigned>(scaled));
  }
}

Uint32 read_pixel(const uint8_t* at, int bytes) {
  switch (bytes) {
  case 1: return at[0];
  case 2: {
    Uint16 value;
    memcpy(&value, at, 2);
    return value;
  }
  case 3: return static_cast<Uint32>(at[0]) | static_cast<Uint32>(at[1]) << 8 | static_cast<Uint32>(at[2]) << 16;
  default: {
    Uint32 value;
    memcpy(&value, at, 4);
    return value;
  }
  }
}

void write_pixel(uint8_t* at, int bytes, Uint32 value) {
  switch (bytes) {
  case 1: at[0] = static_cast<uint8_t>(value); break;
  case 2: {
    Uint16 narrow = static_cast<Uint16>(value);
    memcpy(at, &narrow, 2);
    break;
  }
  case 3:
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    break;
  default: memcpy(at, &value, 4); break;
  }
}

} // namespace

void apply_gamma(SDL_Surface* image) {
  if (!image || !image->format) return;
  int bytes = image->format->BytesPerPixel;
  if (bytes < 1 || bytes > 4) return;
  uint8_t table[256];
  build_scale_table(settings.gamma, table);

  // Only the part that can reach the 320x240 screen is scaled.
  int width = image->w < 320 ? image->w : 320;
  int height = image->h < 240 ? image->h : 240;
  bool locked = SDL_MUSTLOCK(image);
  if (locked && SDL_LockSurface(image) != 0) return;
  uint8_t* pixels = static_cast<uint8_t*>(image->pixels);
  if (!pixels) height = 0;
  for (int y = 0; y < height; y++) {
    uint8_t* row = pixels + static_cast<size_t>(y) * image->pitch;
    for (int x = 0; x < width; x++) {
      uint8_t* at = row + static_cast<size_t>(x) * bytes;
      Uint8 r, g, b, a;
      SDL_GetRGBA(read_pixel(at, bytes), image->format, &r, &g, &b, &a);
      write_pixel(at, bytes, SDL_MapRGBA(image->format, table[r], table[g], table[b], a));
    }
  }
  if (locked) SDL_UnlockSurface(image);
}
