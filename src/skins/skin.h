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

// The pictures a skin may replace, by their role, in the order load_skin
// reads them.
enum SkinPictureRole {
  PICTURE_BACKGROUND,
  PICTURE_FONT,
  PICTURE_ICONS,
  PICTURE_TOOLS,
  SKIN_PICTURE_COUNT
};
struct BuiltinImage;
// A skin picture: its file, the size the screens use it at and the
// built-in picture shown in its place.
struct SkinPicture {
  const char* file;            // name in the skin's folder
  int w, h;                    // size of the built-in picture, the one the screens draw
  bool keyed;                  // magenta is transparent in it
  const BuiltinImage* builtin; // the built-in picture of the role
};
extern const SkinPicture skin_pictures[]; // indexed by SkinPictureRole
// A built-in PNG picture decoded as it is; NULL when it cannot be.
SDL_Surface* decode_builtin_png(const BuiltinImage& image);

// What the loader makes of a skin's picture file.
enum PictureFate {
  PICTURE_READ,           // decoded: the screens show it
  PICTURE_MISSING,        // no file of that name
  PICTURE_NOT_A_FILE,     // a folder, a pipe, a device
  PICTURE_UNREADABLE,     // could not be read whole, or no memory for its bytes
  PICTURE_UNKNOWN_FORM,   // neither PNG, BMP nor JPEG
  PICTURE_UNDECODABLE,    // the decoder gave up on it, or its header cannot be read
  PICTURE_UNCONVERTIBLE,  // decoded without the palette its pixels need
  PICTURE_TOO_LARGE,      // over PICTURE_SIDE_MAX a side, or its pixels with its file over PICTURE_MEMORY_MAX
  PICTURE_FILE_TOO_LARGE, // a file of more than PICTURE_MEMORY_MAX bytes
  PICTURE_OUT_OF_TIME,    // its decoding ran past what the skin's pictures had left of SKIN_PICTURE_CYCLES
  PICTURE_OUT_OF_MEMORY,  // its decoding took more than PICTURE_MEMORY_MAX with its file
  PICTURE_DAMAGED_CHUNK,  // a PNG chunk drawing needs of a wrong length or CRC, or one no decoder knows
  PICTURE_CUT_SHORT       // a PNG whose last chunk is cut, or a JPEG that ends before its end marker
};
// The forms of picture that reach a decoder, told by their first bytes.
enum PictureForm {
  PICTURE_PNG,
  PICTURE_BMP,
  PICTURE_JPEG
};
// A picture larger than this a side is refused before it is decoded, as
// are its file and the pixels its sides give together beyond the memory a
// picture may take while it loads (the console gives Linux 32 MiB of its
// 64, and the start with the built-in skin takes under 2). What its
// decoding takes of the heap is counted too, as it goes.
const long PICTURE_SIDE_MAX = 2048;
const long PICTURE_MEMORY_MAX = 6L << 20;
// The console's processor cycles that all of a skin's pictures may take,
// each read, decoded, cut to its role's size and converted: a second of
// the console at 200 MHz. The pictures go in the order of skin_pictures;
// one that runs past what is left gives way to the built-in picture of its
// role, and once nothing is left the ones after it do too.
const long long SKIN_PICTURE_CYCLES = 200000000LL;
// What the skin's pictures have left, and what the last one took.
struct PictureBudget {
  long long cycles_left; // console cycles, of SKIN_PICTURE_CYCLES
  long long began;       // the processor time at the picture's start, microseconds
  long heap_began;       // the heap in use then, bytes
  long long cpu_time;    // the last picture's processor time here, microseconds
  long long cycles;      // the same in the console's cycles
  long heap_peak;        // the most heap its decoding was seen to take beyond heap_began
};
// A whole budget, for a skin's first picture.
void start_picture_budget(PictureBudget* budget);
// The console cycles that this much processor time here stands for.
long long console_cycles(long long cpu_time);
// Marks a picture's start; charges what it took since, and tells whether
// that was within what was left (nothing is left after one that was not).
void begin_picture(PictureBudget* budget);
bool end_picture(PictureBudget* budget);
// What a picture's bytes tell of it before it is decoded.
struct PictureCost {
  long w, h;          // the sides its header declares
  long file_bytes;    // the bytes of its file
  long decoded_bytes; // the memory of the surface its sides give, at 4 bytes a pixel (a JPEG's 3 or 4)
  long dropped_bytes; // PNG: the bytes of the chunks it is decoded without
  long pixel_bytes;   // PNG: the bytes of its pixel chunks' bodies
  bool ended;         // PNG: its end chunk is there (the decoder is handed one when not)
  char chunk[5];      // PNG: the chunk found damaged, "" when none
};
// The form of a picture from its first bytes; false when it has none of
// the three.
bool picture_form(const unsigned char* data, size_t size, PictureForm* form);
// Judges the bytes of a picture of the form given before it is decoded:
// PICTURE_READ when the decoder may have them. A PNG's chunks that drawing
// does not need are dropped, in place: *size becomes what the decoder is
// to be handed, followed by an end chunk when cost->ended is false. The
// walk over the bytes stops, PICTURE_OUT_OF_TIME, once the processor time
// (platform_cpu_time) is past the deadline, when one is given.
PictureFate judge_picture_bytes(unsigned char* data, size_t* size, PictureForm form, PictureCost* cost,
                                long long deadline = 0);
// A JPEG's frame header found by its markers, and what follows it.
struct JpegWalk {
  unsigned char marker; // the frame header's marker, 0xC0 to 0xCF
  long w, h;            // the frame's sides
  int components;       // the frame's components
  long long blocks;     // its 8x8 blocks, all components; -1 when the header is damaged
  size_t frame_end;     // the offset just past the frame header
  bool ended;           // a 0xFF 0xD9 pair follows it
  bool out_of_time;     // the walk stopped at its deadline
};
// Walks a JPEG's bytes to its frame header; false when there is none, or
// when the walk stopped at its deadline (as judge_picture_bytes).
bool walk_jpeg(const unsigned char* data, size_t size, JpegWalk* walk, long long deadline = 0);
// The width and height that the header of a PNG, BMP or JPEG picture
// declares, read from its bytes; false when the header cannot be read.
bool picture_declared_size(const unsigned char* data, size_t size, long* w, long* h);
// Decodes a skin's picture file as load_skin does, within what the budget
// has left since begin_picture; NULL, with the reason in *fate, when the
// built-in picture is shown in its place. Its decoder reads the file
// through a stream that stops giving bytes once the budget or the memory
// is spent (the clock read every 4 KiB or 256 reads), and a picture whose
// stream stopped is refused whatever the decoder made of it; every
// allocation that fails while it is read or decoded gives NULL too.
SDL_Surface* decode_skin_picture(const char* path, PictureFate* fate, PictureBudget* budget);
// The same within a whole budget of its own.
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
