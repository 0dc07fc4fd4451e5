// Colours of the screen's format, filled rectangles and rectangle copies
// between surfaces, clipped to what SDL's 16-bit rectangles can hold.
#include "core/pixels.h"

#include "core/frame.h"

Uint32 black() { return SDL_MapRGB(screen->format, 0, 0, 0); }
Uint32 white() { return SDL_MapRGB(screen->format, 255, 255, 255); }

namespace {
// SDL rectangles hold 16-bit coordinates: anything that does not fit lies far
// off the 320x240 screen and draws nothing.
bool fits_16(int x, int y, int w, int h) {
  return x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767 && w <= 65535 && h <= 65535;
}
} // namespace

void fill_rect(SDL_Surface* target, int x, int y, int w, int h, Uint32 colour) {
  if (w <= 0 || h <= 0 || !fits_16(x, y, w, h)) return;
  SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_FillRect(target, &r, colour);
}

namespace {
// The copy SDL's colour-key blit makes between two 16-bit surfaces of one
// format (every pixel but the key's), done here without its per-call
// set-up when the rectangle lies wholly inside both surfaces: most blits of
// a frame are 6x9 glyphs, for which that set-up costs more than the pixels.
// Returns false, having drawn nothing, when this case does not apply.
bool keyed_copy_16(SDL_Surface* source, SDL_Surface* target, int sx, int sy, int dx, int dy, int w, int h) {
  const SDL_PixelFormat* sf = source->format;
  const SDL_PixelFormat* tf = target->format;
  if (source == target || sf->BytesPerPixel != 2 || tf->BytesPerPixel != 2) return false;
  if ((source->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL)) != SDL_SRCCOLORKEY) return false;
  if (sf->Rmask != tf->Rmask || sf->Gmask != tf->Gmask || sf->Bmask != tf->Bmask || sf->Amask != tf->Amask)
    return false;
  if (SDL_MUSTLOCK(source) || SDL_MUSTLOCK(target)) return false;
  const SDL_Rect& clip = target->clip_rect;
  if (sx < 0 || sy < 0 || sx + w > source->w || sy + h > source->h) return false;
  if (dx < clip.x || dy < clip.y || dx + w > clip.x + clip.w || dy + h > clip.y + clip.h) return false;
  const Uint16 rgb_mask = static_cast<Uint16>(~sf->Amask);
  const Uint16 key = static_cast<Uint16>(sf->colorkey & rgb_mask);
  const Uint8* from_row = static_cast<const Uint8*>(source->pixels) + sy * source->pitch + 2 * sx;
  Uint8* to_row = static_cast<Uint8*>(target->pixels) + dy * target->pitch + 2 * dx;
  for (int row = 0; row < h; row++, from_row += source->pitch, to_row += target->pitch) {
    const Uint16* from = reinterpret_cast<const Uint16*>(from_row);
    Uint16* to = reinterpret_cast<Uint16*>(to_row);
    for (int col = 0; col < w; col++) {
      const Uint16 p = from[col];
      if ((p & rgb_mask) != key) to[col] = p;
    }
  }
  return true;
}
} // namespace

void blit_rect(SDL_Surface* source, SDL_Surface* target, int sx, int sy, int dx, int dy, int w, int h) {
  if (!source || w <= 0 || h <= 0 || !fits_16(dx, dy, w, h) || !fits_16(sx, sy, w, h)) return;
  if (keyed_copy_16(source, target, sx, sy, dx, dy, w, h)) return;
  SDL_Rect from = {static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_Rect to = {static_cast<Sint16>(dx), static_cast<Sint16>(dy), 0, 0};
  SDL_UpperBlit(source, &from, target, &to);
}
