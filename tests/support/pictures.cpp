#include "support/pictures.h"

#include "shared/jpeg_writer.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <stdio.h>

#include <jpeglib.h>
#include <setjmp.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::string be32(size_t v) { return be16(v >> 16 & 0xFFFF) + be16(v & 0xFFFF); }

// The start of a progressive JPEG of one grey component up to its first
// scan: quantisation, frame and the two tables. DC: one code, "0", for a
// difference of nothing. AC: the runs of empty blocks of 2^r to
// 2^(r+1)-1 (r = 0 to 14), each a code of four bits, r.
std::string progressive_start(int w, int h) {
  std::string jpeg("\xFF\xD8", 2);
  jpeg += jpeg_segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
  jpeg += jpeg_segment(0xC2,
                       std::string(1, '\x08') + be16(size_t(h)) + be16(size_t(w)) + std::string("\x01\x01\x11\x00", 4));
  jpeg += jpeg_segment(0xC4, std::string("\x00\x01", 2) + std::string(15, '\0') + std::string(1, '\0'));
  std::string ac("\x10\x00\x00\x00\x0F", 5);
  ac += std::string(12, '\0');
  for (int r = 0; r < 15; r++) ac += static_cast<char>(r << 4);
  jpeg += jpeg_segment(0xC4, ac);
  return jpeg;
}

} // namespace

namespace {

// The coded data of a progressive JPEG's first scan over these blocks:
// every block's DC difference zero, one bit each.
std::string zero_dc_bits(int blocks) {
  JpegBits dc;
  for (int b = 0; b < blocks; b++) dc.put(0, 1);
  return dc.end();
}

// That first scan of one component, whole.
std::string zero_dc_scan(int blocks) {
  return jpeg_segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6)) + zero_dc_bits(blocks);
}

// An AC scan's coded data that ends the band in every block: end-of-band
// runs of at most 32767 blocks.
std::string end_of_band_runs(int blocks) {
  JpegBits runs;
  for (int left = blocks; left > 0;) {
    const int run = std::min(left, 32767);
    int r = 0;
    while ((2 << r) <= run) r++;
    runs.put(unsigned(r), 4);
    runs.put(unsigned(run - (1 << r)), r);
    left -= run;
  }
  return runs.end();
}

} // namespace

std::string progressive_jpeg(int w, int h, int scans) {
  std::string jpeg = progressive_start(w, h);
  const int blocks = ((w + 7) / 8) * ((h + 7) / 8);
  jpeg += zero_dc_scan(blocks);
  for (int s = 1; s < scans; s++) {
    const char band = static_cast<char>(1 + (s - 1) % 63);
    jpeg += jpeg_segment(0xDA, std::string("\x01\x01\x00", 3) + band + band + '\0');
    jpeg += end_of_band_runs(blocks);
  }
  return jpeg + std::string("\xFF\xD9", 2);
}

std::string dense_jpeg(int w, int h, int scans) {
  std::string jpeg("\xFF\xD8", 2);
  jpeg += jpeg_segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
  jpeg += jpeg_segment(0xC2,
                       std::string(1, '\x08') + be16(size_t(h)) + be16(size_t(w)) + std::string("\x01\x01\x11\x00", 4));
  // DC: one code, "0", for a difference of nothing. AC: one code, "0",
  // for a coefficient of one bit right after the last (its bit 0: -1).
  jpeg += jpeg_segment(0xC4, std::string("\x00\x01", 2) + std::string(15, '\0') + std::string(1, '\0'));
  jpeg += jpeg_segment(0xC4, std::string("\x10\x01", 2) + std::string(15, '\0') + std::string(1, '\x01'));
  jpeg += jpeg_segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6));
  // Two 0 bits a coefficient, 63 of them a block.
  const size_t blocks = size_t((w + 7) / 8) * size_t((h + 7) / 8), coded = (blocks * 126 + 7) / 8;
  for (int s = 1; s < scans; s++)
    jpeg += jpeg_segment(0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6)) + std::string(coded, '\0');
  return jpeg + std::string("\xFF\xD9", 2);
}

// ---- pictures encoded by the libraries ----

namespace {

struct JpegFailure {
  jpeg_error_mgr manager;
  jmp_buf back;
};

void jpeg_failed(j_common_ptr info) { longjmp(reinterpret_cast<JpegFailure*>(info->err)->back, 1); }
void jpeg_quiet(j_common_ptr, int) {}

} // namespace

std::string encoded_jpeg(const JpegRecipe& recipe) {
  jpeg_compress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpeg_failed;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (setjmp(failure.back)) {
    jpeg_destroy_compress(&info);
    free(out);
    return "";
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(recipe.w);
  info.image_height = JDIMENSION(recipe.h);
  info.input_components = recipe.colour ? 3 : 1;
  info.in_color_space = recipe.colour ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, recipe.quality, TRUE);
  if (recipe.colour) {
    info.comp_info[0].h_samp_factor = recipe.chroma_sampling;
    info.comp_info[0].v_samp_factor = recipe.chroma_sampling;
  }
  info.arith_code = recipe.arithmetic ? TRUE : FALSE;
  info.restart_interval = static_cast<unsigned>(recipe.restart_interval);
  if (recipe.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::mt19937 random(7);
  std::vector<JSAMPLE> row(size_t(recipe.w) * size_t(info.input_components));
  while (info.next_scanline < info.image_height) {
    const size_t y = info.next_scanline, channels = size_t(info.input_components);
    for (size_t i = 0; i < row.size(); i++)
      row[i] = recipe.noise ? JSAMPLE(random() & 0xFF) : JSAMPLE((i / channels + y + i % channels * 60) / 4 & 0xFF);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(out), size);
  free(out);
  return bytes;
}

std::string hidden_scans_jpeg(int w, int h, int scans) {
  const int blocks = ((w + 7) / 8) * ((h + 7) / 8);
  const int first = blocks / 2, second = blocks - first;
  std::string jpeg = progressive_start(w, h);
  jpeg += jpeg_segment(0xDD, be16(size_t(first)));
  // Each scan's coded data comes in two restart intervals.
  const std::string restart("\xFF\xD0", 2);
  jpeg += zero_dc_scan(first) + restart + zero_dc_bits(second);
  // Every scan after the first has the same bytes but for its band: a
  // hiding scan every `every` scans, its false length reaching to the
  // last byte of the next one's first interval.
  const std::string one = end_of_band_runs(first), two = end_of_band_runs(second);
  const size_t scan_bytes = 2 + 2 + 6 + one.size() + restart.size() + two.size();
  size_t every = 60000 / scan_bytes;
  // A length neither of whose bytes is 0xFF, which would start a marker.
  auto length_for = [&](size_t n) { return n * scan_bytes + 4 - 3 - 2 + 2; };
  while ((length_for(every) >> 8 & 0xFF) == 0xFF || (length_for(every) & 0xFF) == 0xFF) every--;
  for (int s = 1; s < scans; s++) {
    const char band = static_cast<char>(1 + (s - 1) % 63);
    jpeg += jpeg_segment(0xDA, std::string("\x01\x01\x00", 3) + band + band + '\0') + one;
    // The last one's reaches to the last byte before the end marker.
    const size_t after = size_t(scans - 1 - s);
    const size_t length = after > every ? length_for(every) : after * scan_bytes + two.size() + 3;
    if ((s - 1) % every == 0 && (length >> 8 & 0xFF) != 0xFF && (length & 0xFF) != 0xFF)
      jpeg += std::string("\xFF\x7F", 2) + be16(length);
    jpeg += restart + two;
  }
  return jpeg + std::string("\xFF\xD9", 2);
}

std::string png_chunk(const std::string& type, const std::string& body) {
  const std::string typed = type + body;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()));
  return be32(body.size()) + typed + be32(crc);
}

namespace {

std::string deflated(const std::string& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
  out.resize(size);
  return out;
}

} // namespace

std::string plain_png(int w, int h, unsigned char r, unsigned char g, unsigned char b,
                      const std::string& chunks_after_header) {
  std::string raw;
  raw.reserve(size_t(h) * (1 + 3 * size_t(w)));
  for (int y = 0; y < h; y++) {
    raw += '\0';
    for (int x = 0; x < w; x++) raw += std::string{char(r), char(g), char(b)};
  }
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         png_chunk("IHDR", be32(size_t(w)) + be32(size_t(h)) + std::string("\x08\x02\0\0\0", 5)) + chunks_after_header +
         png_chunk("IDAT", deflated(raw)) + png_chunk("IEND", "");
}

std::string text_bomb_chunk(size_t inflated) {
  return png_chunk("zTXt", std::string("Comment\0\0", 9) + deflated(std::string(inflated, ' ')));
}

namespace {

// The bytes of a JPEG as SDL_image hands them to libjpeg: at their end,
// an end marker of its own.
struct JpegSource {
  jpeg_source_mgr manager;
  const std::string* bytes;
  bool given;
};

const JOCTET end_marker[2] = {0xFF, 0xD9};

void source_init(j_decompress_ptr) {}
boolean source_fill(j_decompress_ptr info) {
  JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
  if (!source->given) {
    source->manager.next_input_byte = reinterpret_cast<const JOCTET*>(source->bytes->data());
    source->manager.bytes_in_buffer = source->bytes->size();
    source->given = true;
  } else {
    source->manager.next_input_byte = end_marker;
    source->manager.bytes_in_buffer = 2;
  }
  return TRUE;
}
void source_skip(j_decompress_ptr info, long count) {
  jpeg_source_mgr* source = info->src;
  while (count > long(source->bytes_in_buffer)) {
    count -= long(source->bytes_in_buffer);
    source_fill(info);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= size_t(count);
}
void source_term(j_decompress_ptr) {}

} // namespace

JpegDecoding decode_with_libjpeg(const std::string& bytes) {
  jpeg_decompress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpeg_failed;
  failure.manager.emit_message = jpeg_quiet;
  JpegSource source = {};
  source.bytes = &bytes;
  JpegDecoding done = {0, 0, false};
  std::vector<JSAMPLE> row;
  if (setjmp(failure.back)) {
    done.scans = info.input_scan_number;
    done.rows = long(info.output_scanline);
    jpeg_destroy_decompress(&info);
    return done;
  }
  jpeg_create_decompress(&info);
  source.manager.init_source = source_init;
  source.manager.fill_input_buffer = source_fill;
  source.manager.skip_input_data = source_skip;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = source_term;
  info.src = &source.manager;
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  row.resize(size_t(info.output_width) * size_t(info.output_components));
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  done.scans = info.input_scan_number;
  done.rows = long(info.output_scanline);
  done.whole = true;
  jpeg_destroy_decompress(&info);
  return done;
}

// ---- the hostile corpus and the ordinary pictures beside it ----

std::string imagemagick_chunks(bool palette) {
  return png_chunk("gAMA", be32(45455)) +
         png_chunk("cHRM", be32(31270) + be32(32900) + be32(64000) + be32(33000) + be32(30000) + be32(60000) +
                               be32(15000) + be32(6000)) +
         png_chunk("bKGD", palette ? std::string(1, '\0') : std::string(6, '\xFF')) +
         png_chunk("tIME", std::string("\x07\xE2\x01\x05\x03\x04\x05", 7)) +
         png_chunk("tEXt", std::string("date:create\0002018-01-05T03:04:05+00:00", 37));
}

std::string png_of(int w, int h, int depth, int colour_type, const std::string& rows, const std::string& before_data,
                   const std::string& palette) {
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         png_chunk("IHDR", be32(size_t(w)) + be32(size_t(h)) + char(depth) + char(colour_type) + std::string(3, '\0')) +
         (palette.empty() ? "" : png_chunk("PLTE", palette)) + before_data + png_chunk("IDAT", deflated(rows)) +
         png_chunk("IEND", "");
}

std::string rows_of(int w, int h, int bytes_a_pixel, unsigned (*value)(int x, int y, int channel)) {
  std::string raw;
  raw.reserve(size_t(h) * (1 + size_t(bytes_a_pixel) * size_t(w)));
  for (int y = 0; y < h; y++) {
    raw += '\0';
    for (int x = 0; x < w; x++)
      for (int c = 0; c < bytes_a_pixel; c++) raw += char(value(x, y, c) & 0xFF);
  }
  return raw;
}

std::string spread_palette() {
  std::string palette;
  for (int k = 0; k < 256; k++) palette += std::string{char(k), char(255 - k), char((k * 7) & 0xFF)};
  return palette;
}

std::string palette_png(int w, int h) {
  return png_of(w, h, 8, 3, rows_of(w, h, 1, [](int x, int y, int) { return unsigned((x / 3 + y / 5 * 7) & 0xFF); }),
                imagemagick_chunks(true), spread_palette());
}

std::string grey_png(int w, int h) {
  return png_of(w, h, 8, 0, rows_of(w, h, 1, [](int x, int y, int) { return unsigned((x * 3 + y) & 0xFF); }),
                imagemagick_chunks(false).substr(0), "");
}

namespace {

std::string le16(size_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string le32(size_t v) { return le16(v & 0xFFFF) + le16(v >> 16 & 0xFFFF); }

// A BMP of 8 bits a pixel with its 256 colours: its pixel bytes given,
// compressed (RLE8) or not.
std::string bmp8(int w, int h, bool rle, const std::string& pixels) {
  const size_t offset = 14 + 40 + 1024;
  std::string colours;
  for (int k = 0; k < 256; k++) colours += std::string{char((k * 7) & 0xFF), char(255 - k), char(k), '\0'};
  return "BM" + le32(offset + pixels.size()) + le32(0) + le32(offset) + le32(40) + le32(size_t(w)) + le32(size_t(h)) +
         le16(1) + le16(8) + le32(rle ? 1 : 0) + le32(pixels.size()) + le32(2835) + le32(2835) + le32(256) + le32(0) +
         colours + pixels;
}

// Bits of a deflate stream, from the lowest bit of each byte; a Huffman
// code goes in from its first bit.
struct DeflateBits {
  std::string out;
  unsigned held = 0;
  int count = 0;
  void put(unsigned value, int bits) { // the lowest bit first
    for (int k = 0; k < bits; k++) bit(value >> k & 1);
  }
  void code(unsigned value, int bits) { // the highest bit first
    for (int k = bits - 1; k >= 0; k--) bit(value >> k & 1);
  }
  void bit(unsigned b) {
    held |= b << count;
    if (++count == 8) {
      out += char(held);
      held = 0;
      count = 0;
    }
  }
  void align() {
    while (count != 0) bit(0);
  }
};

// An empty block of dynamic Huffman codes: its code lengths' code (0 in one
// bit; 1 and 18 in two), 256 literal lengths of nothing and the end of
// block's of one bit, one distance length of nothing, then its end.
void empty_dynamic_block(DeflateBits* bits) {
  bits->put(0, 1);  // not the last block
  bits->put(2, 2);  // dynamic codes
  bits->put(0, 5);  // 257 literal and length codes
  bits->put(0, 5);  // 1 distance code
  bits->put(14, 4); // 18 code length codes
  // In the order 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1.
  const int lengths[18] = {0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  for (int length : lengths) bits->put(unsigned(length), 3);
  // Codes: 0 is "0", 1 is "10", 18 is "11".
  bits->code(3, 2);
  bits->put(127, 7); // 138 zeros
  bits->code(3, 2);
  bits->put(107, 7); // 118 zeros
  bits->code(2, 2);  // the end of block: length 1
  bits->code(0, 1);  // the distance: no length
  bits->code(0, 1);  // the end of block
}

} // namespace

std::string rle8_runs_bmp(size_t file_bytes) {
  std::string runs;
  const size_t room = file_bytes - (14 + 40 + 1024) - 2;
  runs.reserve(room + 2);
  while (runs.size() + 2 <= room) runs += std::string("\xFF\0", 2);
  runs += std::string("\0\1", 2); // the end of the picture
  return bmp8(320, 240, true, runs);
}

std::string bmp8_picture(int w, int h) {
  std::string pixels;
  const int pitch = (w + 3) / 4 * 4;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < pitch; x++) pixels += char(x < w ? (x / 2 + y * 3) & 0xFF : 0);
  return bmp8(w, h, false, pixels);
}

std::string empty_blocks_png(size_t file_bytes) {
  DeflateBits bits;
  bits.out = std::string("\x78\x01", 2);
  const size_t room = file_bytes - 400;
  while (bits.out.size() < room) empty_dynamic_block(&bits);
  // The one row, stored, in the last block.
  bits.put(1, 1);
  bits.put(0, 2);
  bits.align();
  const std::string row("\0\1\2\3", 4);
  bits.out += std::string("\4\0\xFB\xFF", 4) + row;
  const uLong sum = adler32(1, reinterpret_cast<const Bytef*>(row.data()), uInt(row.size()));
  bits.out += be32(sum);
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", be32(1) + be32(1) + std::string("\x08\x02\0\0\0", 5)) +
         imagemagick_chunks(false) + png_chunk("IDAT", bits.out) + png_chunk("IEND", "");
}

std::string empty_chunks_png(size_t file_bytes) {
  const std::string picture = plain_png(16, 16, 1, 2, 3, imagemagick_chunks(false));
  const std::string empty = png_chunk("IDAT", "");
  const size_t idat = picture.find("IDAT") - 4;
  std::string chunks;
  const size_t count = (file_bytes - picture.size()) / empty.size();
  chunks.reserve(count * empty.size());
  for (size_t k = 0; k < count; k++) chunks += empty;
  return picture.substr(0, idat) + chunks + picture.substr(idat);
}

std::string filled_jpeg(size_t file_bytes) {
  const std::string picture = progressive_jpeg(48, 32, 10);
  return picture.substr(0, 2) + std::string(file_bytes - picture.size(), '\xFF') + picture.substr(2);
}

std::string refinement_jpeg(int w, int h, int scans) {
  std::string jpeg = progressive_start(w, h);
  const int blocks = ((w + 7) / 8) * ((h + 7) / 8);
  jpeg += zero_dc_scan(blocks);
  // The first AC scan codes the band at a point shifted by one bit; every
  // scan after it refines that bit again, over blocks of nothing.
  for (int s = 1; s < scans; s++) {
    jpeg += jpeg_segment(0xDA, std::string("\x01\x01\x00\x01\x3F", 5) + (s == 1 ? '\x01' : '\x10'));
    jpeg += end_of_band_runs(blocks);
  }
  return jpeg + std::string("\xFF\xD9", 2);
}

std::string extreme_arithmetic_jpeg(int w, int h) {
  jpeg_compress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpeg_failed;
  failure.manager.emit_message = jpeg_quiet;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (setjmp(failure.back)) {
    jpeg_destroy_compress(&info);
    free(out);
    return "";
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(w);
  info.image_height = JDIMENSION(h);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  info.arith_code = TRUE;
  unsigned ones[64];
  for (unsigned& q : ones) q = 1;
  jpeg_add_quant_table(&info, 0, ones, 100, TRUE);
  const JDIMENSION across = JDIMENSION((w + 7) / 8), down = JDIMENSION((h + 7) / 8);
  jvirt_barray_ptr arrays[1] = {
      info.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, TRUE, across, down, 1)};
  jpeg_write_coefficients(&info, arrays);
  std::mt19937 random(5);
  for (JDIMENSION y = 0; y < down; y++) {
    JBLOCKARRAY row = info.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info), arrays[0], y, 1, TRUE);
    for (JDIMENSION x = 0; x < across; x++) {
      row[0][x][0] = 0;
      for (int k = 1; k < 64; k++) row[0][x][k] = JCOEF(random() & 1 ? 16384 : -16384);
    }
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(out), size);
  free(out);
  return bytes;
}
