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
  PICTURE_UNDECODABLE,    // the decoder gave up on it, or its header cannot be read
  PICTURE_UNCONVERTIBLE,  // decoded without the palette its pixels need
  PICTURE_TOO_LARGE,      // over PICTURE_SIDE_MAX a side, or over PICTURE_MEMORY_MAX with its file
  PICTURE_FILE_TOO_LARGE, // a file of more than PICTURE_MEMORY_MAX bytes
  PICTURE_TOO_MANY_SCANS, // a JPEG of more than PICTURE_SCANS_MAX scans
  PICTURE_TOO_COSTLY,     // its decoding would take more than PICTURE_WORK_MAX
  PICTURE_DAMAGED_CHUNK,  // a PNG chunk of a wrong length or CRC, or one no decoder knows
  PICTURE_CUT_SHORT,      // a PNG or a JPEG that ends before its end marker
  PICTURE_EXTRA_DATA      // a PNG whose pixel chunks inflate to more than its rows
};
// The forms of picture that reach a decoder.
enum PictureForm {
  PICTURE_PNG,
  PICTURE_BMP,
  PICTURE_JPEG
};
// A picture larger than this a side is refused before it is decoded, as
// are its file and its decoded pixels together beyond the memory a picture
// may take while it loads (the console gives Linux 32 MiB of its 64, and
// the start with the built-in skin takes under 2).
const long PICTURE_SIDE_MAX = 2048;
const long PICTURE_MEMORY_MAX = 6L << 20;
// A JPEG decodes each of its scans in a pass over its blocks: an encoder's
// progressive pictures have about ten scans, and a file of many tiny scans
// would keep the start busy for minutes.
const long PICTURE_SCANS_MAX = 32;
// The instructions a decoder may take for one picture, from its start to
// its last row: 160 million, with the rest of the start and the built-in
// pictures of the other roles within a second of the console's 200 MHz.
// They are worked out from the most that each unit of a picture's work
// was measured to take (with pictures made to be the costliest):
const long PICTURE_WORK_MAX = 160000000L;
// a JPEG's scan over one block of 8x8 samples, Huffman-coded, and each
// byte of its coded data (a byte may hold four coefficients, each decoded,
// dequantised and stored);
const long JPEG_PASS_WORK = 160;
const long JPEG_BYTE_WORK = 240;
// a scan over a block, arithmetic-coded: its decoder may find all 64
// coefficients of a block in a few bits;
const long JPEG_ARITHMETIC_PASS_WORK = 6000;
// a byte of a PNG's rows, inflated, its filter undone, and its pixel put
// in the decoder's format; and each byte of its compressed pixel data,
// inflated twice (once to see where it ends), the most for a stream of
// empty blocks that give nothing.
const long PNG_BYTE_WORK = 50;
const long PNG_COMPRESSED_BYTE_WORK = 30;
// What decoding a picture's bytes would cost, as judge_picture_bytes reads
// it from them.
struct PictureCost {
  long w, h;             // the sides its header declares
  long file_bytes;       // the bytes of its file
  long decoded_bytes;    // its decoded pixels' memory, with a JPEG's coefficients kept between scans
  long scans;            // JPEG: the scans the decoder may read
  long long blocks;      // JPEG: the blocks of 8x8 samples of its frame
  long coded_bytes;      // JPEG: the bytes from its frame header on
  bool arithmetic;       // JPEG: arithmetic-coded
  long long work;        // the instructions its decoding may take, as the work figures above give them
  long compressed_bytes; // PNG: the bytes of its pixel chunks
  long inflated_bytes;   // PNG: the bytes its decoder inflates from them
  long dropped_bytes;    // PNG: the bytes of the chunks it is decoded without
  char chunk[5];         // PNG: the chunk found damaged, "" when none
};
// Judges the bytes of a picture of the form given before it is decoded:
// PICTURE_READ when the decoder may have them. A PNG's chunks that drawing
// does not need are dropped, in place: *size becomes what the decoder is
// to be handed.
PictureFate judge_picture_bytes(unsigned char* data, size_t* size, PictureForm form, PictureCost* cost);
// A JPEG's frame header found by its markers, and what follows it.
struct JpegWalk {
  unsigned char marker; // the frame header's marker, 0xC0 to 0xCF
  long w, h;            // the frame's sides
  int components;       // the frame's components
  long long blocks;     // its 8x8 blocks, all components; -1 when the header is damaged
  size_t frame_end;     // the offset just past the frame header
  long scans;           // the 0xFF 0xDA pairs from there on
  bool ended;           // a 0xFF 0xD9 pair is among them
};
// Walks a JPEG's bytes to its frame header; false when there is none.
bool walk_jpeg(const unsigned char* data, size_t size, JpegWalk* walk);
// The width and height that the header of a PNG, BMP or JPEG picture
// declares, read from its bytes; false when the header cannot be read.
bool picture_declared_size(const unsigned char* data, size_t size, long* w, long* h);
// Decodes a skin's picture file as load_skin does; NULL, with the reason
// in *fate, when the built-in picture is shown in its place. A picture is
// refused before it reaches a decoder for what judge_picture_bytes finds
// it would cost; every allocation that fails while it is read or decoded
// gives NULL too.
SDL_Surface* decode_skin_picture(const char* path, PictureFate* fate);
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
