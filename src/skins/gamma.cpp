// Brightness scaling of the background picture: the panels are the picture
// darkened (or lightened) by the gamma setting, once for a body and twice
// for a header.
#include "skins/skin.h"

#include "core/settings_record.h"
#include "platform/platform.h"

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

// The general rule for one pixel value: split into channels in the image's
// format, scale red, green and blue, keep alpha, rebuild in the same format.
Uint32 scaled_pixel(Uint32 value, const SDL_PixelFormat* format, const uint8_t table[256]) {
  Uint8 r, g, b, a;
  SDL_GetRGBA(value, format, &r, &g, &b, &a);
  return SDL_MapRGBA(format, table[r], table[g], table[b], a);
}

// Without a palette, the general rule treats each channel on its own: a
// channel is widened from its own bits alone and narrowed back into them,
// and the rebuilt value is the OR of the channels. So a pixel's result is
// the OR of the results of its channels alone, which per-channel tables
// hold once filled by the general rule itself, on values holding one
// channel only: the same arithmetic, the same results, on every machine.
// That needs channels of separate bits, each at most 256 values.
struct ChannelTables {
  Uint32 mask[4];        // each channel's bits in a pixel value (0: none)
  int shift[4];          // the position of each channel's lowest bit
  Uint32 result[4][256]; // each channel's scaled bits, by its value
};

bool build_channel_tables(const SDL_PixelFormat* format, const uint8_t table[256], ChannelTables* t) {
  if (format->palette) return false;
  const Uint32 masks[4] = {format->Rmask, format->Gmask, format->Bmask, format->Amask};
  const int shifts[4] = {format->Rshift, format->Gshift, format->Bshift, format->Ashift};
  Uint32 seen = 0;
  for (int c = 0; c < 4; c++) {
    if ((masks[c] & seen) != 0 || (masks[c] >> shifts[c]) > 255) return false;
    seen |= masks[c];
    t->mask[c] = masks[c];
    t->shift[c] = shifts[c];
    for (Uint32 v = 0; v <= (masks[c] >> shifts[c]); v++)
      t->result[c][v] = scaled_pixel(v << shifts[c], format, table) & masks[c];
  }
  return true;
}

// Masks and shifts are passed as the caller's own copies, which the
// compiler can keep in registers while pixels are written.
inline Uint32 scaled_by_tables(Uint32 value, const Uint32 mask[4], const int shift[4], const Uint32 (*result)[256]) {
  return result[0][(value & mask[0]) >> shift[0]] | result[1][(value & mask[1]) >> shift[1]] |
         result[2][(value & mask[2]) >> shift[2]] | result[3][(value & mask[3]) >> shift[3]];
}

} // namespace

void gamma_table(uint8_t table[256]) { build_scale_table(settings.gamma, table); }

void apply_gamma(SDL_Surface* image) {
  if (!image || !image->format) return;
  int bytes = image->format->BytesPerPixel;
  if (bytes < 1 || bytes > 4) return;
  uint8_t table[256];
  build_scale_table(settings.gamma, table);
  // A pixel of one byte has at most 256 values: each one's result is
  // worked out once (for a palette, its nearest colour looked for once an
  // entry rather than once a pixel) and the pixels take theirs by value.
  Uint32 by_value[256];
  const bool by_byte = bytes == 1;
  if (by_byte) {
    // A palette of fewer bits holds fewer colours, past which no pixel
    // value stands.
    const int bits = image->format->BitsPerPixel;
    const Uint32 values = bits >= 1 && bits < 8 ? 1u << bits : 256u;
    for (Uint32 v = 0; v < 256; v++) by_value[v] = v < values ? scaled_pixel(v, image->format, table) : v;
  }
  ChannelTables channels = ChannelTables();
  const bool by_tables = !by_byte && build_channel_tables(image->format, table, &channels);
  const Uint32 mask[4] = {channels.mask[0], channels.mask[1], channels.mask[2], channels.mask[3]};
  const int shift[4] = {channels.shift[0], channels.shift[1], channels.shift[2], channels.shift[3]};

  // Only the part that can reach the screen is scaled.
  int width = image->w < SCREEN_W ? image->w : SCREEN_W;
  int height = image->h < SCREEN_H ? image->h : SCREEN_H;
  bool locked = SDL_MUSTLOCK(image);
  if (locked && SDL_LockSurface(image) != 0) return;
  uint8_t* pixels = static_cast<uint8_t*>(image->pixels);
  if (!pixels) height = 0;
  for (int y = 0; y < height; y++) {
    uint8_t* row = pixels + static_cast<size_t>(y) * image->pitch;
    if (by_byte) {
      for (int x = 0; x < width; x++) row[x] = static_cast<uint8_t>(by_value[row[x]]);
    } else if (by_tables && bytes == 2) {
      for (int x = 0; x < width; x++) {
        Uint16 value;
        memcpy(&value, row + 2 * x, 2);
        value = static_cast<Uint16>(scaled_by_tables(value, mask, shift, channels.result));
        memcpy(row + 2 * x, &value, 2);
      }
    } else if (by_tables && bytes == 4) {
      for (int x = 0; x < width; x++) {
        Uint32 value;
        memcpy(&value, row + 4 * x, 4);
        value = scaled_by_tables(value, mask, shift, channels.result);
        memcpy(row + 4 * x, &value, 4);
      }
    } else {
      for (int x = 0; x < width; x++) {
        uint8_t* at = row + static_cast<size_t>(x) * bytes;
        Uint32 value = read_pixel(at, bytes);
        write_pixel(at, bytes,
                    by_tables ? scaled_by_tables(value, mask, shift, channels.result)
                              : scaled_pixel(value, image->format, table));
      }
    }
  }
  if (locked) SDL_UnlockSurface(image);
}
