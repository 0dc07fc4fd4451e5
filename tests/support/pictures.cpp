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

std::string progressive_jpeg(int w, int h, int scans) {
  std::string jpeg = progressive_start(w, h);
  const int blocks = ((w + 7) / 8) * ((h + 7) / 8);
  jpeg += jpeg_segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6));
  JpegBits dc;
  for (int b = 0; b < blocks; b++) dc.put(0, 1);
  jpeg += dc.end();
  for (int s = 1; s < scans; s++) {
    const char band = static_cast<char>(1 + (s - 1) % 63);
    jpeg += jpeg_segment(0xDA, std::string("\x01\x01\x00", 3) + band + band + '\0');
    JpegBits runs;
    for (int left = blocks; left > 0;) {
      const int run = std::min(left, 32767);
      int r = 0;
      while ((2 << r) <= run) r++;
      runs.put(unsigned(r), 4);
      runs.put(unsigned(run - (1 << r)), r);
      left -= run;
    }
    jpeg += runs.end();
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
  // The coded data of one restart interval of n blocks.
  auto dc_interval = [](int n) {
    JpegBits bits;
    for (int b = 0; b < n; b++) bits.put(0, 1);
    return bits.end();
  };
  auto ac_interval = [](int n) {
    JpegBits bits;
    for (int left = n; left > 0;) {
      const int run = std::min(left, 32767);
      int r = 0;
      while ((2 << r) <= run) r++;
      bits.put(unsigned(r), 4);
      bits.put(unsigned(run - (1 << r)), r);
      left -= run;
    }
    return bits.end();
  };
  const std::string restart("\xFF\xD0", 2);
  const std::string dc_head = jpeg_segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6));
  jpeg += dc_head + dc_interval(first) + restart + dc_interval(second);
  // Every scan after the first has the same bytes but for its band: a
  // hiding scan every `every` scans, its false length reaching to the
  // last byte of the next one's first interval.
  const std::string one = ac_interval(first), two = ac_interval(second);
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
