// Temporary: replaced by skin discovery and loading.
#include "skins/skin.h"
#include "app/shell.h"

// Defines the skin globals with the single entry "default", has load_skin give each surface its
// own 320x240 picture, and leaves discovery, panel and brightness calls without effect.
std::string skin_list[SKIN_CAPACITY] = {"default"};
uint8_t skin_count = 1;
Skin skin;

void discover_skins() {}
void load_skin() {
  SDL_Surface** all[] = {&skin.background, &skin.backdrop, &skin.canvas, &skin.panel_tile, &skin.header_tile,
                         &skin.font, &skin.icons, &skin.tools, &skin.button_glyphs, &skin.logo,
                         &skin.sort_arrows, &skin.version_label};
  // Pixels are 5-6-5 with no alpha mask; a failed creation leaves NULL in that field.
  for (SDL_Surface** s : all) *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
}
void apply_gamma(SDL_Surface*) {}
void draw_panel(SDL_Surface*, int, int, int, int) {}
void draw_header_panel(SDL_Surface*, int, int, int, int) {}
