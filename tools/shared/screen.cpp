/*
 * Starts SDL's video, then sets the shared screen, null without a surface.
 */
#include "shared/screen.h"

#include "platform/platform.h"

#include <SDL.h>

bool open_screen() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 16, SDL_SWSURFACE);
  return screen != nullptr;
}
