// Skin loading: the pictures of the chosen skin (each missing or unreadable
// one replaced by the built-in picture of its role), converted to the
// screen's format, and the browser backdrop composed from them.
#include "skins/skin.h"

#include "core/frame.h"
#include "core/layout.h"
#include "core/pixels.h"
#include "core/settings_record.h"
#include "platform/count_of.h"
#include "platform/platform.h"

#include <SDL_image.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "builtin_images.h"

Skin skin;

namespace {

SDL_Surface* decode_builtin_bmp(const BuiltinImage& image) {
  SDL_RWops* source = SDL_RWFromConstMem(image.data, static_cast<int>(image.size));
  if (!source) return NULL;
  return SDL_LoadBMP_RW(source, 1);
}

// Whether a conversion can read the decoded picture. A decoder may hand
// back a surface of at most 8 bits a pixel without its palette (a BMP file
// whose bit count is out of range does), which the conversion would read
// through a null pointer.
bool convertible(const SDL_Surface* s) {
  return s->format && s->pixels && s->w > 0 && s->h > 0 && s->format->BytesPerPixel >= 1 &&
         s->format->BytesPerPixel <= 4 && (s->format->BitsPerPixel > 8 || s->format->palette);
}

// A skin picture's bytes, read through a stream that gives zeros past their
// end. SDL_image's PNG reader ignores short reads: at the end of a file cut
// short it would read stale bytes again and again, for ever on some files,
// while zeros make libpng stop at an invalid chunk. A PNG without its end
// chunk is given one after its bytes.
//
// The stream is also what bounds the decoding: now and then (below) it
// reads the processor's clock and the heap, and once the picture has taken
// what the skin's pictures had left of their cycles, or more memory than a
// picture may take, it gives nothing more, so that the decoder ends on its
// own error path. A decoder cannot spend much without reading: what it
// does between reads is bounded by a read's bytes and, after its input
// ends, by the sides and the memory rule (libjpeg decodes the rest of an
// arithmetic-coded scan from zeros, as costly as from its data).
struct PictureBytes {
  unsigned char* data; // from malloc, whole
  size_t size;
  size_t at;
  const unsigned char* tail; // given after data: an end chunk, or nothing
  size_t tail_size;
  PictureBudget* budget;
  long long hz;       // the console's cycles a second of processor time here
  size_t check_bytes; // the bytes given between two readings of the clock
  size_t given_since; // bytes given since the clock was last read
  int reads_since;    // reads since then
  bool out_of_time;   // the stream was cut: the cycles are spent
  bool out_of_memory; // the stream was cut: the memory is spent
};

// The clock and the heap are read every CHECK_BYTES given, or every
// CHECK_READS reads (SDL's BMP reader reads its runs a byte at a time).
// libjpeg is given JPEG_CHECK_BYTES at a time, and the clock read each
// time: a few bytes of a JPEG may hold a scan, a pass over every block.
const size_t CHECK_BYTES = 4096;
const size_t JPEG_CHECK_BYTES = 128;
const int CHECK_READS = 256;

const unsigned char png_end_chunk[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// Whether the picture is still within its budget, the clock and the heap
// read now.
bool within_budget(PictureBytes* p) {
  PictureBudget* budget = p->budget;
  const long heap = platform_heap_in_use() - budget->heap_began;
  if (heap > budget->heap_peak) budget->heap_peak = heap;
  if (budget->heap_peak > PICTURE_MEMORY_MAX) p->out_of_memory = true;
  const long long spent = (platform_cpu_time() - budget->began) * p->hz / 1000000LL;
  if (spent > budget->cycles_left) p->out_of_time = true;
  p->given_since = 0;
  p->reads_since = 0;
  return !p->out_of_time && !p->out_of_memory;
}

int picture_seek(SDL_RWops* stream, int offset, int whence) {
  PictureBytes* p = static_cast<PictureBytes*>(stream->hidden.unknown.data1);
  const long long end = static_cast<long long>(p->size) + static_cast<long long>(p->tail_size);
  long long base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<long long>(p->at) : end;
  long long to = base + offset;
  if (to < 0) to = 0;
  if (to > end) to = end;
  p->at = static_cast<size_t>(to);
  return static_cast<int>(to);
}

int picture_read(SDL_RWops* stream, void* into, int size, int count) {
  PictureBytes* p = static_cast<PictureBytes*>(stream->hidden.unknown.data1);
  if (size <= 0 || count <= 0) return 0;
  const size_t wanted = static_cast<size_t>(size) * static_cast<size_t>(count);
  unsigned char* to = static_cast<unsigned char*>(into);
  size_t there = 0;
  p->reads_since++;
  if ((p->given_since >= p->check_bytes || p->reads_since >= CHECK_READS) && !p->out_of_time && !p->out_of_memory)
    within_budget(p);
  if (!p->out_of_time && !p->out_of_memory) {
    const size_t end = p->size + p->tail_size;
    there = std::min(wanted, end - p->at);
    // SDL's JPEG source takes what a read gives; its PNG reader would take
    // the rest of a short read as zeros.
    if (p->check_bytes == JPEG_CHECK_BYTES) there = std::min(there, JPEG_CHECK_BYTES);
    const size_t from_data = p->at < p->size ? std::min(there, p->size - p->at) : 0;
    if (from_data > 0) memcpy(to, p->data + p->at, from_data);
    if (there > from_data) memcpy(to + from_data, p->tail + (p->at + from_data - p->size), there - from_data);
    p->at += there;
    p->given_since += there;
  }
  memset(to + there, 0, wanted - there);
  return static_cast<int>(there / static_cast<size_t>(size));
}

int picture_write(SDL_RWops*, const void*, int, int) { return -1; }

int picture_close(SDL_RWops* stream) {
  SDL_FreeRW(stream);
  return 0;
}
// The whole file in memory from malloc, when a picture may take its size
// and the memory holds it: a failed allocation refuses the picture rather
// than ending the program.
bool read_picture_bytes(const char* path, PictureBytes* bytes, PictureFate* fate) {
  *fate = PICTURE_UNREADABLE;
  // A pipe put in the file's place since it was looked at is not waited on.
  const int fd = platform_open(path, O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    close(fd);
    return false;
  }
  if (status.st_size > static_cast<off_t>(PICTURE_MEMORY_MAX)) {
    *fate = PICTURE_FILE_TOO_LARGE;
    close(fd);
    return false;
  }
  const size_t size = static_cast<size_t>(status.st_size);
  bytes->data = static_cast<unsigned char*>(malloc(size > 0 ? size : 1));
  if (!bytes->data) {
    close(fd);
    return false;
  }
  // A file that shrank since is read as far as it goes; one that grew, as
  // far as its size was.
  bytes->size = 0;
  bool read_whole = true;
  while (bytes->size < size) {
    const ssize_t got = read(fd, bytes->data + bytes->size, size - bytes->size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      read_whole = got == 0;
      break;
    }
    bytes->size += static_cast<size_t>(got);
  }
  close(fd);
  if (read_whole) return true;
  free(bytes->data);
  bytes->data = NULL;
  return false;
}

// A picture file in PNG, BMP or JPEG form, recognised by its first bytes.
// SDL_image's readers of the rarer forms follow null pointers on some
// malformed files (XPM does), so no other form reaches a reader; nor do
// SDL_image's own tests of the form, which read on through any length of
// fill bytes.
SDL_Surface* decode_file(const char* path, PictureFate* fate, PictureBudget* budget) {
  PictureBytes bytes;
  memset(&bytes, 0, sizeof bytes);
  if (!read_picture_bytes(path, &bytes, fate)) return NULL;
  SDL_RWops* source = SDL_AllocRW();
  if (!source) {
    free(bytes.data);
    *fate = PICTURE_UNREADABLE;
    return NULL;
  }
  source->seek = picture_seek;
  source->read = picture_read;
  source->write = picture_write;
  source->close = picture_close;
  source->hidden.unknown.data1 = &bytes;
  bytes.budget = budget;
  bytes.hz = platform_console_hz();
  SDL_Surface* decoded = NULL;
  PictureForm form = PICTURE_PNG;
  PictureCost cost;
  if (!picture_form(bytes.data, bytes.size, &form)) *fate = PICTURE_UNKNOWN_FORM;
  else {
    const long long deadline =
        budget->began + (budget->cycles_left > 0 ? budget->cycles_left : 0) * 1000000LL / bytes.hz;
    *fate = judge_picture_bytes(bytes.data, &bytes.size, form, &cost,
                                deadline > budget->began ? deadline : budget->began + 1);
  }
  if (*fate == PICTURE_UNDECODABLE) SDL_SetError("its header gives no size");
  if (*fate == PICTURE_READ) {
    if (form == PICTURE_PNG && !cost.ended) {
      bytes.tail = png_end_chunk;
      bytes.tail_size = sizeof png_end_chunk;
    }
    // The first read reads the clock: a skin whose cycles are spent
    // decodes nothing more.
    bytes.reads_since = CHECK_READS;
    bytes.check_bytes = form == PICTURE_JPEG ? JPEG_CHECK_BYTES : CHECK_BYTES;
    bytes.at = 0;
    if (form == PICTURE_PNG) decoded = IMG_LoadPNG_RW(source);
    else if (form == PICTURE_BMP) decoded = IMG_LoadBMP_RW(source);
    else decoded = IMG_LoadJPG_RW(source);
    // What the decoder did after its last read counts too.
    within_budget(&bytes);
    *fate = bytes.out_of_memory ? PICTURE_OUT_OF_MEMORY
            : bytes.out_of_time ? PICTURE_OUT_OF_TIME
            : decoded           ? PICTURE_READ
                                : PICTURE_UNDECODABLE;
  }
  SDL_RWclose(source);
  free(bytes.data);
  if (*fate != PICTURE_READ) {
    SDL_FreeSurface(decoded);
    decoded = NULL;
  }
  return decoded;
}

// The top left w x h pixels of a decoded picture that is larger, as a
// surface of its own in the same format, with its palette, colour key and
// alpha: what the screens draw of it, since they draw it from its top left
// corner and cut it at the size its role uses. Its conversions then cost
// what the role's size costs, whatever the picture's. The picture itself
// when it is no larger, or when the copy cannot be had.
SDL_Surface* cut_to(SDL_Surface* decoded, int w, int h) {
  if (!decoded || !decoded->format || !decoded->pixels || SDL_MUSTLOCK(decoded) || (decoded->w <= w && decoded->h <= h))
    return decoded;
  const SDL_PixelFormat* f = decoded->format;
  if (f->BitsPerPixel <= 8 && !f->palette) return decoded;
  if (decoded->w < w) w = decoded->w;
  if (decoded->h < h) h = decoded->h;
  SDL_Surface* cut = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!cut) return decoded;
  // The copy has as many colours as the picture: a surface of 8 bits is
  // made with 256, and the brightness rule, which looks for the nearest
  // colour among them, would find the black ones past the picture's.
  if (f->palette && cut->format->palette) {
    SDL_SetColors(cut, f->palette->colors, 0, f->palette->ncolors);
    if (f->palette->ncolors <= cut->format->palette->ncolors) cut->format->palette->ncolors = f->palette->ncolors;
  }
  const size_t row = static_cast<size_t>(w) * f->BytesPerPixel;
  for (int y = 0; y < h; y++)
    memcpy(static_cast<uint8_t*>(cut->pixels) + static_cast<size_t>(y) * cut->pitch,
           static_cast<const uint8_t*>(decoded->pixels) + static_cast<size_t>(y) * decoded->pitch, row);
  if (decoded->flags & SDL_SRCCOLORKEY) SDL_SetColorKey(cut, SDL_SRCCOLORKEY, f->colorkey);
  SDL_SetAlpha(cut, decoded->flags & SDL_SRCALPHA, f->alpha);
  SDL_FreeSurface(decoded);
  return cut;
}

// The chosen skin's file of the role, else the built-in picture, cut to
// the role's size, its decoding charged to the budget from the mark of
// begin_picture: a refused file's at once, the skin's picture's once it is
// converted too, by the caller. The path is made in a buffer of its own:
// a skin's name is one entry of a folder, at most 255 bytes, and a path
// that does not fit (none on Linux) is no file of the skin. *own tells
// whether the skin's file is the one returned.
SDL_Surface* decode_role(const SkinPicture& picture, PictureBudget* budget, bool* own) {
  const uint8_t index = settings.skin < skin_count ? settings.skin : 0;
  char path[512];
  const int length = snprintf(path, sizeof path, "./skin/%s/%s", skin_list[index].c_str(), picture.file);
  PictureFate fate;
  SDL_Surface* decoded =
      length > 0 && static_cast<size_t>(length) < sizeof path ? decode_skin_picture(path, &fate, budget) : NULL;
  *own = decoded != NULL;
  if (!decoded) {
    // What the refused file took is charged before the built-in picture
    // is decoded, which is not.
    (void)end_picture(budget);
    decoded = decode_builtin_png(*picture.builtin);
  }
  return cut_to(decoded, picture.w, picture.h);
}

// A surface in the screen's format, without colour key or alpha.
SDL_Surface* screen_format_surface(int w, int h) {
  if (!screen) return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
  const SDL_PixelFormat* f = screen->format;
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
}

// A black surface in the screen's format, for pictures that cannot be had.
SDL_Surface* plain_surface(int w, int h) {
  SDL_Surface* made = screen_format_surface(w, h);
  if (made) SDL_FillRect(made, NULL, SDL_MapRGB(made->format, 0, 0, 0));
  return made;
}

// The picture in the screen's format; NULL when the conversion fails (for
// want of memory, a large picture on the console).
SDL_Surface* convert(SDL_Surface* decoded) { return decoded ? SDL_DisplayFormat(decoded) : NULL; }

SDL_Surface* or_plain(SDL_Surface* surface, int w, int h) { return surface ? surface : plain_surface(w, h); }

void set_magenta_key(SDL_Surface* surface) {
  if (surface) SDL_SetColorKey(surface, SDL_SRCCOLORKEY, SDL_MapRGB(surface->format, 255, 0, 255));
}

SDL_Surface* keyed(SDL_Surface* decoded) {
  SDL_Surface* converted = convert(decoded);
  set_magenta_key(converted);
  return converted;
}

// The background surfaces are always exactly the screen's size and opaque:
// a picture of another size sits at the top left of a black screen (cut at
// its right and bottom edges when larger), and a colour key or alpha the
// file carried is dropped, so that every pixel of the screen is defined by
// them.
SDL_Surface* screen_sized(SDL_Surface* decoded) {
  SDL_Surface* converted = convert(decoded);
  if (!converted) return NULL;
  SDL_SetColorKey(converted, 0, 0);
  SDL_SetAlpha(converted, 0, SDL_ALPHA_OPAQUE);
  if (converted->w == SCREEN_W && converted->h == SCREEN_H) return converted;
  SDL_Surface* framed = plain_surface(SCREEN_W, SCREEN_H);
  if (!framed) return converted;
  SDL_BlitSurface(converted, NULL, framed, NULL);
  SDL_FreeSurface(converted);
  return framed;
}

// The byte of a 3-byte pixel that holds the 8-bit channel at this shift:
// SDL keeps such pixels in the machine's byte order.
int byte_of_channel(int shift) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
  return shift / 8;
#else
  return 2 - shift / 8;
#endif
}

// Whether a picture has 3 bytes a pixel, each channel of red, green and
// blue a whole byte of its own, and no alpha.
bool three_whole_bytes(const SDL_Surface* decoded) {
  const SDL_PixelFormat* f = decoded ? decoded->format : NULL;
  if (!f || f->BytesPerPixel != 3 || f->palette || f->Amask != 0 || !decoded->pixels || SDL_MUSTLOCK(decoded))
    return false;
  const Uint32 masks[3] = {f->Rmask, f->Gmask, f->Bmask};
  const int shifts[3] = {f->Rshift, f->Gshift, f->Bshift};
  for (int c = 0; c < 3; c++)
    if (shifts[c] % 8 != 0 || shifts[c] > 16 || masks[c] != static_cast<Uint32>(0xFF) << shifts[c]) return false;
  return true;
}

// SDL converts a picture of 3 bytes a pixel to the screen's format through
// its general converter, some 60 instructions a pixel, and one of 4 bytes
// with 8-bit channels through a direct one, several times faster. The
// background picture is converted three times (unchanged, after one and
// after two brightness passes), so a 3-byte picture of 8-bit channels is
// first widened to 4 bytes: every channel keeps its value, and the
// brightness passes and the conversions give the same pixels as on the
// picture as decoded.
SDL_Surface* widened(SDL_Surface* decoded) {
  if (!three_whole_bytes(decoded)) return decoded;
  const SDL_PixelFormat* f = decoded->format;
  const int shifts[3] = {f->Rshift, f->Gshift, f->Bshift};
  SDL_Surface* wide =
      SDL_CreateRGBSurface(SDL_SWSURFACE, decoded->w, decoded->h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
  if (!wide) return decoded;
  const int r = byte_of_channel(shifts[0]), g = byte_of_channel(shifts[1]), b = byte_of_channel(shifts[2]);
  for (int y = 0; y < wide->h; y++) {
    const uint8_t* from = static_cast<const uint8_t*>(decoded->pixels) + static_cast<size_t>(y) * decoded->pitch;
    Uint32* to = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(wide->pixels) + static_cast<size_t>(y) * wide->pitch);
    const int w = wide->w;
    for (int x = 0; x < w; x++, from += 3)
      to[x] = static_cast<Uint32>(from[r]) << 16 | static_cast<Uint32>(from[g]) << 8 | from[b];
  }
  SDL_FreeSurface(decoded);
  return wide;
}

// The five plain background surfaces made in one pass over the picture, for
// the usual one: 320x240, 3 bytes a pixel of 8-bit red, green and blue,
// shown on a screen of 2 bytes a pixel. Each channel's value goes through
// the brightness rule of apply_gamma none, one or two times (background,
// backdrop and canvas; panel_tile; header_tile) and then to its bits in the
// screen's format by dropping its lowest bits, as SDL's conversion does: the
// same pixels as the general way below, without its five conversions and
// two passes over the whole picture. Returns false, having made nothing,
// for any other picture or screen.
bool backgrounds_in_one_pass(const SDL_Surface* decoded) {
  if (!three_whole_bytes(decoded) || decoded->w != SCREEN_W || decoded->h != SCREEN_H || !screen) return false;
  const SDL_PixelFormat* f = screen->format;
  if (f->BytesPerPixel != 2 || f->palette) return false;
  SDL_Surface* made[5];
  for (int k = 0; k < 5; k++) {
    made[k] = screen_format_surface(SCREEN_W, SCREEN_H);
    if (!made[k] || SDL_MUSTLOCK(made[k])) {
      for (int j = 0; j <= k; j++) SDL_FreeSurface(made[j]);
      return false;
    }
  }
  // Each channel's bits in a screen pixel, by its value and by how many
  // times the brightness rule went over it.
  uint8_t once[256];
  gamma_table(once);
  Uint16 red[3][256], green[3][256], blue[3][256];
  for (int v = 0; v < 256; v++) {
    const int by_passes[3] = {v, once[v], once[once[v]]};
    for (int passes = 0; passes < 3; passes++) {
      const int c = by_passes[passes];
      red[passes][v] = static_cast<Uint16>((c >> f->Rloss) << f->Rshift);
      green[passes][v] = static_cast<Uint16>((c >> f->Gloss) << f->Gshift);
      blue[passes][v] = static_cast<Uint16>((c >> f->Bloss) << f->Bshift);
    }
  }
  const SDL_PixelFormat* from_format = decoded->format;
  const int r = byte_of_channel(from_format->Rshift), g = byte_of_channel(from_format->Gshift),
            b = byte_of_channel(from_format->Bshift);
  SDL_Surface* plain = made[0];
  SDL_Surface* body = made[3];
  SDL_Surface* header = made[4];
  for (int y = 0; y < SCREEN_H; y++) {
    const uint8_t* from = static_cast<const uint8_t*>(decoded->pixels) + static_cast<size_t>(y) * decoded->pitch;
    Uint16* to_plain =
        reinterpret_cast<Uint16*>(static_cast<uint8_t*>(plain->pixels) + static_cast<size_t>(y) * plain->pitch);
    Uint16* to_body =
        reinterpret_cast<Uint16*>(static_cast<uint8_t*>(body->pixels) + static_cast<size_t>(y) * body->pitch);
    Uint16* to_header =
        reinterpret_cast<Uint16*>(static_cast<uint8_t*>(header->pixels) + static_cast<size_t>(y) * header->pitch);
    for (int x = 0; x < SCREEN_W; x++, from += 3) {
      const uint8_t cr = from[r], cg = from[g], cb = from[b];
      to_plain[x] = static_cast<Uint16>(red[0][cr] | green[0][cg] | blue[0][cb]);
      to_body[x] = static_cast<Uint16>(red[1][cr] | green[1][cg] | blue[1][cb]);
      to_header[x] = static_cast<Uint16>(red[2][cr] | green[2][cg] | blue[2][cb]);
    }
  }
  const size_t bytes = static_cast<size_t>(plain->pitch) * SCREEN_H;
  memcpy(made[1]->pixels, plain->pixels, bytes);
  memcpy(made[2]->pixels, plain->pixels, bytes);
  skin.background = made[0];
  skin.backdrop = made[1];
  skin.canvas = made[2];
  skin.panel_tile = made[3];
  skin.header_tile = made[4];
  return true;
}

// A second surface holding the same pixels in the same format.
SDL_Surface* copy_of(SDL_Surface* surface) {
  SDL_Surface* copy = surface ? SDL_ConvertSurface(surface, surface->format, surface->flags) : NULL;
  return copy ? copy : plain_surface(SCREEN_W, SCREEN_H);
}

SDL_Surface* load_builtin_bmp(const BuiltinImage& image, int w, int h) {
  SDL_Surface* decoded = decode_builtin_bmp(image);
  SDL_Surface* converted = keyed(decoded);
  SDL_FreeSurface(decoded);
  return or_plain(converted, w, h);
}

// A picture that decoded but cannot be converted gives way to the built-in
// one of its role, as one that cannot be decoded does, and so does one
// whose conversion ran past what was left of the skin's cycles.
SDL_Surface* load_role(const SkinPicture& picture, PictureBudget* budget) {
  begin_picture(budget);
  bool own = false;
  SDL_Surface* decoded = decode_role(picture, budget, &own);
  SDL_Surface* converted = keyed(decoded);
  SDL_FreeSurface(decoded);
  if (own && !end_picture(budget)) {
    SDL_FreeSurface(converted);
    converted = NULL;
  }
  if (!converted) {
    decoded = decode_builtin_png(*picture.builtin);
    converted = keyed(decoded);
    SDL_FreeSurface(decoded);
  }
  return or_plain(converted, picture.w, picture.h);
}

// The five background surfaces from the background picture, which is
// freed: one pass for the usual picture, else the three unchanged surfaces
// as one conversion and two copies of it, and the panels from the picture
// after one and two brightness passes (the header is the body's already
// darkened picture darkened once more).
void make_backgrounds(SDL_Surface* picture) {
  if (!backgrounds_in_one_pass(picture)) {
    picture = widened(picture);
    skin.background = screen_sized(picture);
    if (!skin.background) {
      SDL_FreeSurface(picture);
      picture = widened(decode_builtin_png(*skin_pictures[PICTURE_BACKGROUND].builtin));
      skin.background = or_plain(screen_sized(picture), SCREEN_W, SCREEN_H);
    }
    skin.backdrop = copy_of(skin.background);
    skin.canvas = copy_of(skin.background);
    apply_gamma(picture);
    skin.panel_tile = or_plain(screen_sized(picture), SCREEN_W, SCREEN_H);
    apply_gamma(picture);
    skin.header_tile = or_plain(screen_sized(picture), SCREEN_W, SCREEN_H);
  }
  SDL_FreeSurface(picture);
}

void free_backgrounds() {
  SDL_Surface** all[] = {&skin.background, &skin.backdrop, &skin.canvas, &skin.panel_tile, &skin.header_tile};
  for (size_t k = 0; k < count_of(all); k++) {
    SDL_FreeSurface(*all[k]);
    *all[k] = NULL;
  }
}

void panel_outline(SDL_Surface* target, int x, int y, int w, int h) {
  Uint32 colour = black();
  fill_rect(target, x - 1, y, 1, h, colour);
  fill_rect(target, x + w, y, 1, h, colour);
  fill_rect(target, x, y - 1, w, 1, colour);
  fill_rect(target, x, y + h, w, 1, colour);
}

} // namespace

const SkinPicture skin_pictures[] = {
    {"bg.png", SCREEN_W, SCREEN_H, false, &builtin_bg_png},
    {"fonte.png", 570, 36, true, &builtin_fonte_png},
    {"icones.png", ICON_SIDE, 320, true, &builtin_icones_png},
    {"outils.png", TOOL_STRIP_W, TOOL_STRIP_H, true, &builtin_outils_png},
};
TABLE_HOLDS_ONE_ROW_EACH(skin_pictures, SKIN_PICTURE_COUNT);

SDL_Surface* decode_builtin_png(const BuiltinImage& image) {
  SDL_RWops* source = SDL_RWFromConstMem(image.data, static_cast<int>(image.size));
  if (!source) return NULL;
  SDL_Surface* decoded = IMG_LoadPNG_RW(source);
  SDL_RWclose(source);
  return decoded;
}

void start_picture_budget(PictureBudget* budget) {
  memset(budget, 0, sizeof *budget);
  budget->cycles_left = SKIN_PICTURE_CYCLES;
}

long long console_cycles(long long cpu_time) { return cpu_time * platform_console_hz() / 1000000LL; }

void begin_picture(PictureBudget* budget) {
  // The first time, a desktop measures its speed here, before the clock
  // is read for the picture.
  (void)platform_console_hz();
  budget->heap_began = platform_heap_in_use();
  budget->heap_peak = 0;
  budget->cpu_time = 0;
  budget->cycles = 0;
  budget->began = platform_cpu_time();
}

bool end_picture(PictureBudget* budget) {
  budget->cpu_time = platform_cpu_time() - budget->began;
  budget->cycles = console_cycles(budget->cpu_time);
  const bool within = budget->cycles <= budget->cycles_left;
  budget->cycles_left = within ? budget->cycles_left - budget->cycles : 0;
  return within;
}

// Only a regular file is read: a folder would open but never decode, and
// opening a named pipe would wait for a writer forever.
SDL_Surface* decode_skin_picture(const char* path, PictureFate* fate, PictureBudget* budget) {
  struct stat status;
  if (stat(path, &status) != 0) {
    *fate = PICTURE_MISSING;
    return NULL;
  }
  if (!S_ISREG(status.st_mode)) {
    *fate = PICTURE_NOT_A_FILE;
    return NULL;
  }
  SDL_Surface* decoded = decode_file(path, fate, budget);
  if (decoded && !convertible(decoded)) {
    SDL_FreeSurface(decoded);
    *fate = PICTURE_UNCONVERTIBLE;
    return NULL;
  }
  return decoded;
}

SDL_Surface* decode_skin_picture(const char* path, PictureFate* fate) {
  PictureBudget budget;
  start_picture_budget(&budget);
  begin_picture(&budget);
  SDL_Surface* decoded = decode_skin_picture(path, fate, &budget);
  if (!end_picture(&budget) && decoded) {
    SDL_FreeSurface(decoded);
    decoded = NULL;
    *fate = PICTURE_OUT_OF_TIME;
  }
  return decoded;
}

SDL_Surface* convert_skin_picture(SDL_Surface* decoded, int k) {
  const SkinPicture& p = skin_pictures[k >= 0 && k < SKIN_PICTURE_COUNT ? k : 0];
  return p.keyed ? keyed(decoded) : screen_sized(decoded);
}

void draw_panel(SDL_Surface* target, int x, int y, int w, int h) {
  blit_rect(skin.panel_tile, target, x, y, x, y, w, h);
  panel_outline(target, x, y, w, h);
}

void draw_header_panel(SDL_Surface* target, int x, int y, int w, int h) {
  blit_rect(skin.panel_tile, target, x, y, x, y, w, h);
  blit_rect(skin.header_tile, target, x, y, x, y, w, 12);
  panel_outline(target, x, y, w, h);
}

void load_skin() {
  // Choosing another skin loads again: the previous surfaces go first.
  SDL_Surface** all[] = {&skin.background,    &skin.backdrop, &skin.canvas,      &skin.panel_tile,
                         &skin.header_tile,   &skin.font,     &skin.icons,       &skin.tools,
                         &skin.button_glyphs, &skin.logo,     &skin.sort_arrows, &skin.version_label};
  for (size_t k = 0; k < count_of(all); k++) {
    SDL_FreeSurface(*all[k]);
    *all[k] = NULL;
  }

  skin.button_glyphs = load_builtin_bmp(builtin_button_glyphs_bmp, 80, 10);

  // The skin's pictures share one budget of cycles, in this order.
  PictureBudget budget;
  start_picture_budget(&budget);
  begin_picture(&budget);
  bool own = false;
  SDL_Surface* picture = decode_role(skin_pictures[PICTURE_BACKGROUND], &budget, &own);
  make_backgrounds(picture);
  if (own && !end_picture(&budget)) {
    free_backgrounds();
    make_backgrounds(decode_builtin_png(*skin_pictures[PICTURE_BACKGROUND].builtin));
  }

  skin.logo = load_builtin_bmp(builtin_logo_bmp, LOGO_W, LOGO_H);
  skin.font = load_role(skin_pictures[PICTURE_FONT], &budget);
  skin.icons = load_role(skin_pictures[PICTURE_ICONS], &budget);
  skin.tools = load_role(skin_pictures[PICTURE_TOOLS], &budget);
  skin.sort_arrows = load_builtin_bmp(builtin_sort_arrows_bmp, 14, 14);
  skin.version_label = load_builtin_bmp(builtin_version_label_bmp, VERSION_LABEL_W, VERSION_LABEL_H);
}
