// Skin loading: the first byte of the input chooses one of the four pictures
// a skin may replace, the rest becomes that file of skin/fz/ (the other three
// are absent), and load_skin runs with that skin chosen. Whatever the bytes,
// every surface must be there in the screen's format, the screen-sized ones
// 320x240, and the browser frame must draw with them. vorpex-check's
// judgement of the folder must call the picture an error exactly when the
// loader refuses it.
#include "common.h"

#include "check.h"

#include "app/browser.h"
#include "app/program.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "model/entries.h"
#include "skins/skin.h"

#include <unistd.h>

#include <string>

namespace {

// The fuzzed skin's file of a picture's role.
std::string picture_path(int k) { return std::string("skin/fz/") + skin_pictures[k].file; }

uint8_t index_of_fz() {
  for (int i = 0; i < skin_count; i++)
    if (skin_list[i] == "fz") return static_cast<uint8_t>(i);
  fuzz_require(false, "the skin fz is discovered");
  return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_video();
  static const uint8_t fz = index_of_fz();
  static bool scanned = false;
  if (!scanned) {
    current_path = fuzz_work_dir() + "card/";
    scan_directory();
    scanned = true;
  }
  for (int k = 0; k < SKIN_PICTURE_COUNT; k++) unlink(picture_path(k).c_str());
  const int role = size > 0 ? data[0] % SKIN_PICTURE_COUNT : 0;
  if (size > 0) fuzz_write(picture_path(role).c_str(), data + 1, size - 1);
  settings.skin = fz;
  load_skin();

  SDL_Surface* screen_sized[] = {skin.background, skin.backdrop, skin.canvas, skin.panel_tile, skin.header_tile};
  for (SDL_Surface* s : screen_sized) {
    fuzz_require(s != nullptr, "every screen-sized surface is there");
    fuzz_require(s->w == 320 && s->h == 240, "screen-sized surfaces are 320x240");
    fuzz_require(s->format->BitsPerPixel == screen->format->BitsPerPixel,
                 "screen-sized surfaces are in the screen format");
  }
  for (SDL_Surface* s :
       {skin.font, skin.icons, skin.tools, skin.button_glyphs, skin.logo, skin.sort_arrows, skin.version_label}) {
    fuzz_require(s != nullptr, "every picture is there");
    fuzz_require(s->format->BitsPerPixel == screen->format->BitsPerPixel, "pictures are in the screen format");
  }
  browser_loop.tool_hint = true;
  draw_browser_frame();

  PictureFate fate = PICTURE_MISSING;
  SDL_Surface* decoded = size > 0 ? decode_skin_picture(picture_path(role).c_str(), &fate) : nullptr;
  SDL_Surface* converted = decoded ? convert_skin_picture(decoded, role) : nullptr;
  const bool refused = (fate != PICTURE_READ && fate != PICTURE_MISSING) || (decoded && !converted);
  SDL_FreeSurface(converted);
  SDL_FreeSurface(decoded);
  FuzzText findings;
  fuzz_open_text(&findings);
  CheckCount count = {0, 0};
  check_skin_folder("skin/fz/", findings.file, &count);
  const bool reported = fuzz_close_text(&findings).find(": error: ") != std::string::npos;
  fuzz_require(reported == refused, "the checker calls a picture an error exactly when the loader refuses it");
  return 0;
}
