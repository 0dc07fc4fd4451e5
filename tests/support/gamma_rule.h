// The brightness rule of the skin panels written out pixel by pixel, the
// reference that the tests hold the product's scaling to: the value split
// into channels with SDL_GetRGBA in its own format, red, green and blue
// multiplied by the factor in single precision and truncated (at most 255),
// alpha kept, the value rebuilt with SDL_MapRGBA.
#pragma once

#include <SDL.h>

Uint32 gamma_rule(Uint32 value, const SDL_PixelFormat* format, float gamma);
// The rule on every pixel of the top-left 320x240 of a surface.
void gamma_rule_on(SDL_Surface* image, float gamma);
// A pixel's value, of 1 to 4 bytes (3-byte pixels low byte first).
Uint32 value_at(const SDL_Surface* s, int x, int y);
void set_value_at(SDL_Surface* s, int x, int y, Uint32 value);
