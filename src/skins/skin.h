// Skin discovery, the skin surfaces and the brightness scaling of panels.
#pragma once

#include "platform/buttons.h"

#include <SDL.h>
#include <stdint.h>
#include <string>

const int SKIN_CAPACITY = 32;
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

// Cells of button_glyphs, 10 pixels wide: the face buttons A, B, Y and X in
// the order of their numbers, then the arrows.
inline int button_glyph_x(int button) { return 10 * (button - BUTTON_A); }
const int GLYPH_LEFT_X = 40;
const int GLYPH_RIGHT_X = 50;

void discover_skins();
void load_skin();

// The pictures a skin may replace (background, font, icons, tools, in the
// order load_skin reads them), with the size the screens use them at.
const int SKIN_PICTURE_COUNT = 4;
struct SkinPicture {
  const char* file; // name in the skin's folder
  int w, h;         // size of the built-in picture, the one the screens draw
  bool keyed;       // magenta is transparent in it
};
extern const SkinPicture skin_pictures[SKIN_PICTURE_COUNT];

// What the loader makes of a skin's picture file.
enum PictureFate {
  PICTURE_READ,           // decoded: the screens show it
  PICTURE_MISSING,        // no file of that name
  PICTURE_NOT_A_FILE,     // a folder, a pipe, a device
  PICTURE_UNREADABLE,     // could not be read whole, or no memory for its bytes
  PICTURE_UNKNOWN_FORM,   // neither PNG, BMP nor JPEG
  PICTURE_UNDECODABLE,    // the decoder gave up on it, or it is cut short
  PICTURE_UNCONVERTIBLE,  // decoded without the palette its pixels need
  PICTURE_TOO_LARGE,      // declares more pixels than its role allows
  PICTURE_FILE_TOO_LARGE, // more bytes than its role allows
  PICTURE_TOO_MANY_SCANS  // a JPEG of more than PICTURE_SCANS_MAX scans
};
// A picture larger than this a side is refused before it is decoded: no
// role needs one, and decoding it could take the console's whole memory.
const long PICTURE_SIDE_MAX = 2048;
// A picture may hold this many times the pixels that the screens draw of
// its role (a background of 640x480, a font of 1140x72), and its file four
// bytes for each of them and this much more, for the headers, a palette and
// what a drawing program writes beside the pixels.
const long PICTURE_ROOM_FACTOR = 4;
const long PICTURE_SLACK_BYTES = 256L << 10;
// A JPEG decodes each of its scans in a pass over all its pixels: an
// encoder's progressive pictures have about ten, and a file of many tiny
// scans would keep the start busy for minutes.
const long PICTURE_SCANS_MAX = 32;
// The pixels and the file bytes a picture of skin_pictures[k] may have.
long picture_pixels_max(int k);
long picture_bytes_max(int k);
// Whether a picture of w x h may stand for skin_pictures[k].
bool picture_pixels_allowed(long w, long h, int k);
// The scans of a JPEG picture's bytes, counted from its markers, and
// whether its end marker comes (a file cut short has none).
void jpeg_scans(const unsigned char* data, size_t size, long* scans, bool* ended);
// The width and height that the header of a PNG, BMP or JPEG picture
// declares, read from its bytes; false when the header cannot be read.
bool picture_declared_size(const unsigned char* data, size_t size, long* w, long* h);
// Decodes a skin's picture file of skin_pictures[k] as load_skin does;
// NULL, with the reason in *fate, when the built-in picture is shown in its
// place. A picture is refused, before it reaches a decoder, for more bytes,
// pixels or scans than its role allows; every allocation that fails while
// it is read or decoded gives NULL too.
SDL_Surface* decode_skin_picture(const char* path, int k, PictureFate* fate);
// The surface the screens draw from a decoded picture of skin_pictures[k]:
// in the screen's format, keyed when the picture is; the background always
// 320x240 and opaque. Needs the video mode. NULL when the conversion fails.
SDL_Surface* convert_skin_picture(SDL_Surface* decoded, int k);
void apply_gamma(SDL_Surface* image);
// The brightness rule on an 8-bit channel, for each of its 256 values: what
// apply_gamma makes of the red, green and blue of a picture whose channels
// have 8 bits each.
void gamma_table(uint8_t table[256]);
void draw_panel(SDL_Surface* target, int x, int y, int w, int h);
void draw_header_panel(SDL_Surface* target, int x, int y, int w, int h);
