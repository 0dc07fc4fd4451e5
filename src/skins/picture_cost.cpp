// What a skin's picture would cost to decode, read from its bytes before
// any decoder sees them: the memory of its decoded pixels, and for a JPEG
// the passes its decoder makes over its blocks. A PNG is handed to the
// decoder with only the chunks that drawing needs, so that no text or
// colour profile is ever inflated. Together these bound the time and the
// memory a skin takes at start-up, on the console too.
#include "skins/skin.h"

#include <stdint.h>
#include <string.h>
#include <zlib.h>

namespace {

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

// The bytes the decoder inflates from a PNG's pixel chunks: each row of
// each pass of the interlacing (one pass without it) with its filter byte,
// from the header chunk's body. A header the decoder would refuse counts
// as 16-bit red, green, blue and alpha.
long long png_inflated_bytes(const unsigned char* header) {
  const long long w = static_cast<long long>(big_endian(header, 4) & 0xFFFFFFFFUL);
  const long long h = static_cast<long long>(big_endian(header + 4, 4) & 0xFFFFFFFFUL);
  if (w > PICTURE_SIDE_MAX || h > PICTURE_SIDE_MAX) return 0x7FFFFFFFLL; // refused for its sides
  const int depth = header[8], type = header[9];
  const int channels = type == 0 || type == 3 ? 1 : type == 2 ? 3 : type == 4 ? 2 : 4;
  const long long bits = depth >= 1 && depth <= 16 ? static_cast<long long>(channels) * depth : 64;
  static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static const int whole[1][4] = {{0, 0, 1, 1}};
  const bool interlaced = header[12] != 0;
  long long bytes = 0;
  for (int p = 0; p < (interlaced ? 7 : 1); p++) {
    const int* pass = interlaced ? passes[p] : whole[0];
    const long long cols = w > pass[0] ? (w - pass[0] + pass[2] - 1) / pass[2] : 0;
    const long long rows = h > pass[1] ? (h - pass[1] + pass[3] - 1) / pass[3] : 0;
    if (cols > 0) bytes += rows * (1 + (cols * bits + 7) / 8);
  }
  return bytes;
}

// The chunks of a PNG from its signature to its end chunk, each checked
// for its length and its CRC; those the decoder is not handed are dropped
// by moving the kept ones down over them, and what follows the end chunk
// goes too.
// Whether its header chunk was read goes to *header_read.
PictureFate walk_png(unsigned char* data, size_t* size, PictureCost* cost, bool* header_read) {
  *header_read = false;
  size_t at = sizeof png_signature, kept = at;
  bool first = true;
  for (;;) {
    if (*size - at < 12) return PICTURE_CUT_SHORT;
    const unsigned long length = big_endian(data + at, 4);
    const unsigned char* type = data + at + 4;
    name_chunk(cost, type);
    if (length > 0x7FFFFFFFUL) return PICTURE_DAMAGED_CHUNK;
    if (*size - at - 12 < length) return PICTURE_CUT_SHORT;
    if (crc_of(type, 4 + length) != static_cast<uint32_t>(big_endian(type + 4 + length, 4)))
      return PICTURE_DAMAGED_CHUNK;
    if (first && !(is_chunk(type, "IHDR") && length == 13)) return PICTURE_DAMAGED_CHUNK;
    // A critical chunk has an upper-case first letter: one the decoder
    // does not know would stop it.
    if (!chunk_kept(type) && !(type[0] & 0x20)) return PICTURE_DAMAGED_CHUNK;
    const size_t whole = 12 + static_cast<size_t>(length);
    const bool end = is_chunk(type, "IEND");
    if (first) {
      cost->w = side_of(big_endian(type + 4, 4), false);
      cost->h = side_of(big_endian(type + 8, 4), false);
      const long long inflated = png_inflated_bytes(type + 4);
      cost->inflated_bytes = inflated > 0x7FFFFFFFLL ? 0x7FFFFFFFL : static_cast<long>(inflated);
      *header_read = true;
    }
    first = false;
    if (chunk_kept(type)) {
      if (kept != at) memmove(data + kept, data + at, whole);
      kept += whole;
      if (is_chunk(type, "IDAT")) cost->compressed_bytes += static_cast<long>(length);
    } else {
      cost->dropped_bytes += static_cast<long>(whole);
    }
    at += whole;
    if (end) break;
  }
  cost->dropped_bytes += static_cast<long>(*size - at);
  *size = kept;
  cost->chunk[0] = '\0';
  return PICTURE_READ;
}

// Whether the pixel chunks of a PNG (walked and kept, from the signature
// on) inflate to no more than its rows: libpng goes on inflating to the end
// of the stream after its last row, and a few kilobytes of it can hold
// gigabytes of zeros. Inflated here into a buffer that is used again and
// again, the stream stops being read once it gives more than the rows.
// A stream the decoder could not inflate is left for it to refuse.
bool png_stream_within(const unsigned char* data, size_t size, long rows_bytes) {
  z_stream stream;
  memset(&stream, 0, sizeof stream);
  if (inflateInit(&stream) != Z_OK) return true;
  unsigned char out[4096];
  long given = 0;
  bool within = true, ended = false;
  for (size_t at = sizeof png_signature; !ended && within && size - at >= 12;) {
    const size_t length = big_endian(data + at, 4);
    const bool pixels = is_chunk(data + at + 4, "IDAT");
    if (pixels) {
      stream.next_in = const_cast<Bytef*>(data + at + 8);
      stream.avail_in = static_cast<uInt>(length);
      while (stream.avail_in > 0 && !ended && within) {
        stream.next_out = out;
        stream.avail_out = sizeof out;
        const int result = inflate(&stream, Z_NO_FLUSH);
        given += static_cast<long>(sizeof out - stream.avail_out);
        within = given <= rows_bytes;
        ended = result != Z_OK;
      }
    }
    at += 12 + length;
  }
  inflateEnd(&stream);
  return within;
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

} // namespace

// From the start of the picture to its frame header the markers are
// walked as the decoder reads them: bytes before a marker's 0xFF, fill
// bytes and stuffed zeros are passed over, every segment is skipped by its
// length. A second start marker, a scan or the end before a frame header
// leave no frame. From the frame header on, the decoder may find a marker
// wherever a 0xFF stands (it looks for the next one after a damaged
// restart interval, and a length read there means nothing to it), so
// every 0xFF 0xDA pair is a scan it may read, and 0xFF 0xD9 an end.
bool walk_jpeg(const unsigned char* data, size_t size, JpegWalk* walk) {
  memset(walk, 0, sizeof *walk);
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  size_t at = 2;
  for (;;) {
    while (at < size && data[at] != 0xFF) at++;
    while (at < size && data[at] == 0xFF) at++;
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
  for (size_t i = walk->frame_end; i + 1 < size; i++) {
    if (data[i] != 0xFF) continue;
    if (data[i + 1] == 0xDA) walk->scans++;
    if (data[i + 1] == 0xD9) walk->ended = true;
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

PictureFate judge_picture_bytes(unsigned char* data, size_t* size, PictureForm form, PictureCost* cost) {
  memset(cost, 0, sizeof *cost);
  cost->file_bytes = static_cast<long>(*size);
  long long decoded_bytes = 0;
  JpegWalk walk;
  PictureFate walked = PICTURE_READ;
  if (form == PICTURE_PNG) {
    if (*size < sizeof png_signature || memcmp(data, png_signature, sizeof png_signature) != 0)
      return PICTURE_UNKNOWN_FORM;
    bool header_read = false;
    walked = walk_png(data, size, cost, &header_read);
    if (!header_read) return walked;
    cost->work = static_cast<long long>(cost->inflated_bytes) * PNG_BYTE_WORK +
                 static_cast<long long>(cost->compressed_bytes) * PNG_COMPRESSED_BYTE_WORK;
  } else if (form == PICTURE_BMP) {
    if (!bmp_size(data, *size, &cost->w, &cost->h)) return PICTURE_UNDECODABLE;
  } else {
    if (!walk_jpeg(data, *size, &walk) || walk.blocks < 0) return PICTURE_UNDECODABLE;
    cost->w = walk.w;
    cost->h = walk.h;
    cost->scans = walk.scans;
    cost->arithmetic = walk.marker >= 0xC8;
    // The decoder's surface has 3 bytes a pixel (4 for the four inks of
    // print), and a frame of more than one scan keeps every block's 64
    // coefficients of 2 bytes until its last scan.
    const long long pixel_bytes = walk.components == 4 ? 4 : 3;
    decoded_bytes = (pixel_bytes * walk.w + 3) / 4 * 4 * walk.h; // its rows padded to 4 bytes
    if (walk.marker == 0xC2 || walk.marker == 0xCA || walk.scans > 1) decoded_bytes += 128LL * walk.blocks;
    cost->blocks = walk.blocks;
    cost->coded_bytes = static_cast<long>(*size - walk.frame_end);
    // A picture of more scans is refused for them: the product stays far
    // within 64 bits, blocks being at most 2^31 before the sides are judged.
    const long long pass_work = cost->arithmetic ? JPEG_ARITHMETIC_PASS_WORK : JPEG_PASS_WORK;
    const long long scans = walk.scans < PICTURE_SCANS_MAX ? walk.scans : PICTURE_SCANS_MAX;
    const long long blocks = walk.blocks < 0x7FFFFFFFLL ? walk.blocks : 0x7FFFFFFFLL;
    cost->work = blocks * scans * pass_work + static_cast<long long>(cost->coded_bytes) * JPEG_BYTE_WORK;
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
  if (form == PICTURE_PNG && !png_stream_within(data, *size, cost->inflated_bytes)) return PICTURE_EXTRA_DATA;
  if (form == PICTURE_JPEG && walk.scans > PICTURE_SCANS_MAX) return PICTURE_TOO_MANY_SCANS;
  if (cost->work > PICTURE_WORK_MAX) return PICTURE_TOO_COSTLY;
  if (form != PICTURE_JPEG) return PICTURE_READ;
  // Cut short, it would decode in part, grey where its data ends.
  if (!walk.ended) return PICTURE_CUT_SHORT;
  return PICTURE_READ;
}
