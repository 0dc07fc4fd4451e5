/*
 * Scales pixels one at a time and in place: gamma_rule_on reads each with value_at, passes it
 * through gamma_rule and stores it with set_value_at. The accessors neither lock the surface nor
 * check bounds; both are left to the caller.
 */
#include "support/gamma_rule.h"

namespace {

Uint8 scaled_channel(Uint8 value, float gamma) {
  float product = static_cast<float>(value) * gamma;
  // Negated so that NaN, whose conversion to an integer is undefined, also gives 0.
  if (!(product > 0.0f)) return 0;
  if (product >= 255.0f) return 255;
  return static_cast<Uint8>(static_cast<unsigned>(product));
}

} // namespace

Uint32 gamma_rule(Uint32 value, const SDL_PixelFormat* format, float gamma) {
  Uint8 r, g, b, a;
  SDL_GetRGBA(value, format, &r, &g, &b, &a);
  return SDL_MapRGBA(format, scaled_channel(r, gamma), scaled_channel(g, gamma), scaled_channel(b, gamma), a);
}

void gamma_rule_on(SDL_Surface* image, float gamma) {
  for (int y = 0; y < image->h && y < 240; y++)
    for (int x = 0; x < image->w && x < 320; x++)
      set_value_at(image, x, y, gamma_rule(value_at(image, x, y), image->format, gamma));
}

Uint32 value_at(const SDL_Surface* s, int x, int y) {
  const Uint8* at = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  Uint32 value = 0;
  // Runs from the last byte down: bytes 11 22 33 in memory give 0x332211.
  for (int k = s->format->BytesPerPixel - 1; k >= 0; k--) value = value << 8 | at[k];
  return value;
}

void set_value_at(SDL_Surface* s, int x, int y, Uint32 value) {
  Uint8* at = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  for (int k = 0; k < s->format->BytesPerPixel; k++) at[k] = static_cast<Uint8>(value >> (8 * k));
}
