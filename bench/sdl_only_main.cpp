// The start-up reference: a program that only initialises SDL as the product
// does and sets the same video mode, then ends.
#include <SDL.h>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) return 1;
  SDL_Surface* screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
  if (!screen) return 1;
  SDL_UpdateRect(screen, 0, 0, 0, 0);
  SDL_Quit();
  return 0;
}
