// What a skin's picture tells of itself before any decoder sees it: its
// form from its first bytes, its sides, and the memory of the surface they
// give. A PNG is handed to the decoder with only the chunks that drawing
// needs, so that no text or colour profile is ever inflated. What its
// decoding then costs is counted as it goes, by the loader's stream.
#include "skins/skin.h"

#include "platform/platform.h"

#include <stdint.h>
#include <string.h>
#include <zlib.h>

namespace {

// A walk reads the clock every so many chunks or bytes, and stops once the
// processor time is past its deadline (0: none): the walk is bounded by
// the picture's budget too.
const unsigned WALK_CHECK = 0xFFFF;

bool past(long long deadline) { return deadline > 0 && platform_cpu_time() > deadline; }

unsigned long big_endian(const unsigned char* p, int bytes) {
  unsigned long value = 0;
  for (int k = 0; k < bytes; k++) value = value << 8 | p[k];
  return value;
}

unsigned long little_endian(const unsigned char* p, int bytes) {
  unsigned long value = 0;
  for (int k = bytes - 1; k >= 0; k--) value = value << 8 | p[k];
  return value;
}

// A side as a long, whatever the header's field held: a 32-bit field may
// exceed a 32-bit long, and a BMP's height is negative for a picture
// stored top row first.
long side_of(unsigned long field, bool is_signed) {
  long long value = static_cast<long long>(field & 0xFFFFFFFFUL);
  if (is_signed && value >= 0x80000000LL) value = 0x100000000LL - value;
  return value > 0x7FFFFFFFLL ? 0x7FFFFFFFL : static_cast<long>(value);
}

const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The CRC-32 of a PNG chunk's type and body, as zlib (which inflates the
// pixels) computes it.
uint32_t crc_of(const unsigned char* data, size_t size) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

bool is_chunk(const unsigned char* type, const char* name) { return memcmp(type, name, 4) == 0; }

// The chunks the decoder is handed: the header, the palette, the
// transparency, the pixels and the end. Every other one is ancillary
// (drawing needs none of them) or a critical chunk no decoder knows.
bool chunk_kept(const unsigned char* type) {
  return is_chunk(type, "IHDR") || is_chunk(type, "PLTE") || is_chunk(type, "tRNS") || is_chunk(type, "IDAT") ||
         is_chunk(type, "IEND");
}

void name_chunk(PictureCost* cost, const unsigned char* type) {
  for (int k = 0; k < 4; k++) cost->chunk[k] = type[k] >= 0x20 && type[k] < 0x7F ? static_cast<char>(type[k]) : '?';
  cost->chunk[4] = '\0';
}

// The chunks of a PNG from its signature to its end chunk, each checked
// for its length, and those drawing needs for their CRC; those the decoder
// is not handed are dropped by moving the kept ones down over them, and
// what follows the end chunk goes too. An ancillary chunk is dropped
// whatever its CRC, as libpng drops a damaged one. A file that ends where
// a chunk would begin, its end chunk missing, is handed on as it is: the
// loader gives the decoder an end chunk after it.
// Whether its header chunk was read goes to *header_read.
PictureFate walk_png(unsigned char* data, size_t* size, PictureCost* cost, bool* header_read, long long deadline) {
  *header_read = false;
  size_t at = sizeof png_signature, kept = at;
  bool first = true;
  for (unsigned chunks = 1;; chunks++) {
    if ((chunks & (WALK_CHECK >> 6)) == 0 && past(deadline)) return PICTURE_OUT_OF_TIME;
    if (!first && at == *size) break; // no end chunk
    if (*size - at < 12) return PICTURE_CUT_SHORT;
    const unsigned long length = big_endian(data + at, 4);
    unsigned char type[4];
    memcpy(type, data + at + 4, 4);
    name_chunk(cost, type);
    if (length > 0x7FFFFFFFUL) return PICTURE_DAMAGED_CHUNK;
    if (*size - at - 12 < length) return PICTURE_CUT_SHORT;
    const bool wanted = chunk_kept(type);
    if (wanted && crc_of(data + at + 4, 4 + length) != static_cast<uint32_t>(big_endian(data + at + 8 + length, 4)))
      return PICTURE_DAMAGED_CHUNK;
    if (first && !(is_chunk(type, "IHDR") && length == 13)) return PICTURE_DAMAGED_CHUNK;
    // A critical chunk has an upper-case first letter: one the decoder
    // does not know would stop it.
    if (!wanted && !(type[0] & 0x20)) return PICTURE_DAMAGED_CHUNK;
    const size_t whole = 12 + static_cast<size_t>(length);
    if (first) {
      cost->w = side_of(big_endian(data + at + 8, 4), false);
      cost->h = side_of(big_endian(data + at + 12, 4), false);
      *header_read = true;
    }
    first = false;
    if (wanted) {
      if (kept != at) memmove(data + kept, data + at, whole);
      kept += whole;
      if (is_chunk(type, "IDAT")) cost->pixel_bytes += static_cast<long>(length);
    } else {
      cost->dropped_bytes += static_cast<long>(whole);
    }
    at += whole;
    if (is_chunk(type, "IEND")) {
      cost->ended = true;
      break;
    }
  }
  cost->dropped_bytes += static_cast<long>(*size - at);
  *size = kept;
  cost->chunk[0] = '\0';
  return PICTURE_READ;
}

bool bmp_size(const unsigned char* data, size_t size, long* w, long* h) {
  // The file header, then the picture header: its own length, then the
  // sides in 16 bits for the oldest header (12 bytes), else in 32.
  if (size < 22) return false;
  if (little_endian(data + 14, 4) == 12) {
    *w = side_of(little_endian(data + 18, 2), false);
    *h = side_of(little_endian(data + 20, 2), false);
    return true;
  }
  if (size < 26) return false;
  *w = side_of(little_endian(data + 18, 4), true);
  *h = side_of(little_endian(data + 22, 4), true);
  return true;
}

bool is_frame_header(unsigned char marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The blocks of 8x8 samples of every component of a frame, each
// component's counted over whole units of the largest sampling factors (a
// decoder goes over them so), from the frame header's body.
long long frame_blocks(const unsigned char* body, int components, long w, long h) {
  int h_max = 1, v_max = 1;
  for (int c = 0; c < components; c++) {
    const int hs = body[6 + 3 * c + 1] >> 4, vs = body[6 + 3 * c + 1] & 0x0F;
    if (hs < 1 || hs > 4 || vs < 1 || vs > 4) return -1;
    if (hs > h_max) h_max = hs;
    if (vs > v_max) v_max = vs;
  }
  const long long across = (w + 8LL * h_max - 1) / (8LL * h_max), down = (h + 8LL * v_max - 1) / (8LL * v_max);
  long long blocks = 0;
  for (int c = 0; c < components; c++)
    blocks += across * (body[6 + 3 * c + 1] >> 4) * down * (body[6 + 3 * c + 1] & 0x0F);
  return blocks;
}

// The first scan header after a frame header, walked as the decoder reads
// the markers between: the components it codes, 0 when none is found.
int first_scan_components(const unsigned char* data, size_t size, size_t at) {
  for (;;) {
    while (at < size && data[at] != 0xFF) at++;
    while (at < size && data[at] == 0xFF) at++;
    if (at >= size) return 0;
    const unsigned char marker = data[at++];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
    if (marker == 0xD8 || marker == 0xD9 || size - at < 3) return 0;
    if (marker == 0xDA) return data[at + 2];
    const size_t length = big_endian(data + at, 2);
    if (length < 2 || length > size - at) return 0;
    at += length;
  }
}

} // namespace

bool picture_form(const unsigned char* data, size_t size, PictureForm* form) {
  if (size >= sizeof png_signature && memcmp(data, png_signature, sizeof png_signature) == 0) *form = PICTURE_PNG;
  else if (size >= 2 && data[0] == 'B' && data[1] == 'M') *form = PICTURE_BMP;
  else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) *form = PICTURE_JPEG;
  else return false;
  return true;
}

// From the start of the picture to its frame header the markers are
// walked as the decoder reads them: bytes before a marker's 0xFF, fill
// bytes and stuffed zeros are passed over, every segment is skipped by its
// length. A second start marker, a scan or the end before a frame header
// leave no frame. From the frame header on, the decoder may find a marker
// wherever a 0xFF stands, so a 0xFF 0xD9 pair anywhere is an end.
bool walk_jpeg(const unsigned char* data, size_t size, JpegWalk* walk, long long deadline) {
  memset(walk, 0, sizeof *walk);
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  size_t at = 2;
  for (;;) {
    while (at < size && data[at] != 0xFF)
      if ((++at & WALK_CHECK) == 0 && past(deadline)) walk->out_of_time = true, at = size;
    while (at < size && data[at] == 0xFF)
      if ((++at & WALK_CHECK) == 0 && past(deadline)) walk->out_of_time = true, at = size;
    if (at >= size) return false;
    const unsigned char marker = data[at++];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return false;
    if (size - at < 2) return false;
    const size_t length = big_endian(data + at, 2);
    if (length < 2 || length > size - at) return false;
    if (is_frame_header(marker)) {
      if (length < 8) return false;
      walk->marker = marker;
      walk->h = side_of(big_endian(data + at + 3, 2), false);
      walk->w = side_of(big_endian(data + at + 5, 2), false);
      walk->components = data[at + 7];
      if (length >= 8 + 3 * static_cast<size_t>(walk->components) && walk->components >= 1)
        walk->blocks = frame_blocks(data + at + 2, walk->components, walk->w, walk->h);
      else walk->blocks = -1;
      walk->frame_end = at + length;
      break;
    }
    at += length;
  }
  for (const unsigned char* p = data + walk->frame_end; !walk->ended;) {
    const size_t left = size - static_cast<size_t>(p - data);
    const unsigned char* mark = left > 1 ? static_cast<const unsigned char*>(memchr(p, 0xFF, left - 1)) : NULL;
    if (!mark) break;
    walk->ended = mark[1] == 0xD9;
    p = mark + 1;
    if ((static_cast<size_t>(p - data) & WALK_CHECK) == 0 && past(deadline)) {
      walk->out_of_time = true;
      break;
    }
  }
  return true;
}

bool picture_declared_size(const unsigned char* data, size_t size, long* w, long* h) {
  if (size >= 24 && memcmp(data, png_signature, 8) == 0) {
    // The header chunk comes first: length, "IHDR", width, height.
    if (memcmp(data + 12, "IHDR", 4) != 0) return false;
    *w = side_of(big_endian(data + 16, 4), false);
    *h = side_of(big_endian(data + 20, 4), false);
    return true;
  }
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return bmp_size(data, size, w, h);
  JpegWalk walk;
  if (!walk_jpeg(data, size, &walk)) return false;
  *w = walk.w;
  *h = walk.h;
  return true;
}

PictureFate judge_picture_bytes(unsigned char* data, size_t* size, PictureForm form, PictureCost* cost,
                                long long deadline) {
  memset(cost, 0, sizeof *cost);
  cost->file_bytes = static_cast<long>(*size);
  long long decoded_bytes = 0;
  JpegWalk walk;
  PictureFate walked = PICTURE_READ;
  if (form == PICTURE_PNG) {
    if (*size < sizeof png_signature || memcmp(data, png_signature, sizeof png_signature) != 0)
      return PICTURE_UNKNOWN_FORM;
    bool header_read = false;
    walked = walk_png(data, size, cost, &header_read, deadline);
    if (!header_read) return walked;
  } else if (form == PICTURE_BMP) {
    if (!bmp_size(data, *size, &cost->w, &cost->h)) return PICTURE_UNDECODABLE;
    // The bits a pixel: SDL's reader makes a surface of as many bytes a
    // pixel as a bit count out of range gives (32 for 255) before it
    // refuses it.
    const unsigned long bits = *size >= 30 && little_endian(data + 14, 4) != 12 ? little_endian(data + 28, 2)
                               : *size >= 26                                    ? little_endian(data + 24, 2)
                                                                                : 0;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
      return PICTURE_UNDECODABLE;
  } else {
    const bool found = walk_jpeg(data, *size, &walk, deadline);
    if (walk.out_of_time) return PICTURE_OUT_OF_TIME;
    if (!found || walk.blocks < 0) return PICTURE_UNDECODABLE;
    cost->w = walk.w;
    cost->h = walk.h;
    // The decoder's surface has 3 bytes a pixel (4 for the four inks of
    // print); a progressive frame, or one whose first scan codes fewer
    // than all its components, keeps every block's 64 coefficients of 2
    // bytes until its last scan.
    const long long pixel_bytes = walk.components == 4 ? 4 : 3;
    decoded_bytes = (pixel_bytes * walk.w + 3) / 4 * 4 * walk.h; // its rows padded to 4 bytes
    const bool buffered = walk.marker == 0xC2 || walk.marker == 0xC6 || walk.marker == 0xCA || walk.marker == 0xCE ||
                          first_scan_components(data, *size, walk.frame_end) < walk.components;
    if (buffered) decoded_bytes += 128LL * walk.blocks;
  }
  if (cost->w > PICTURE_SIDE_MAX || cost->h > PICTURE_SIDE_MAX) {
    cost->decoded_bytes = 0x7FFFFFFFL;
    return PICTURE_TOO_LARGE;
  }
  // A PNG or BMP decodes with at most 4 bytes a pixel (red, green, blue
  // and alpha).
  if (form != PICTURE_JPEG) decoded_bytes = 4LL * cost->w * cost->h;
  cost->decoded_bytes = decoded_bytes > 0x7FFFFFFFLL ? 0x7FFFFFFFL : static_cast<long>(decoded_bytes);
  if (decoded_bytes + cost->file_bytes > PICTURE_MEMORY_MAX) return PICTURE_TOO_LARGE;
  if (walked != PICTURE_READ) return walked;
  // Cut short, it would decode in part, grey where its data ends.
  if (form == PICTURE_JPEG && !walk.ended) return PICTURE_CUT_SHORT;
  return PICTURE_READ;
}
