// Skin discovery, the skin surfaces and the brightness scaling of panels.
#pragma once

#include <SDL.h>
#include <stdint.h>
#include <string>

constexpr int SKIN_CAPACITY = 32;
extern std::string skin_list[SKIN_CAPACITY]; // entry 0 is "default"
extern uint8_t skin_count;

struct Skin {
  SDL_Surface* background;    // browser backdrop, composed with its panels
  SDL_Surface* backdrop;      // the background picture unchanged, for dialogs
  SDL_Surface* canvas;        // scratch surface on which dialogs compose
  SDL_Surface* panel_tile;    // background after one brightness pass
  SDL_Surface* header_tile;   // background after two brightness passes
  SDL_Surface* font;          // 570x36, four colour rows, keyed
  SDL_Surface* icons;         // 12x320 icon strip, keyed
  SDL_Surface* tools;         // 136x32 tool strip, keyed
  SDL_Surface* button_glyphs; // 80x10: A, B, Y, X, left, right, up, down
  SDL_Surface* logo;          // 88x15
  SDL_Surface* sort_arrows;   // 14x14
  SDL_Surface* version_label; // 19x5
};
extern Skin skin;

void discover_skins();
void load_skin();
void apply_gamma(SDL_Surface* image);
void draw_panel(SDL_Surface* target, int x, int y, int w, int h);
void draw_header_panel(SDL_Surface* target, int x, int y, int w, int h);
