// The picture bounds against the decoders' real work: the input becomes a
// skin picture file and is decoded as the loader decodes it, while the
// work is counted where it is done (the bytes zlib inflates, for libpng and
// for the loader's own look at where a PNG's data ends; the PNG decoders
// made; the scans libjpeg reads and the rows it gives out), through
// wrappers of those libraries' functions in this program. A picture the
// loader accepts must not make them do more than its judged cost allowed;
// one it refuses for its cost must never reach a decoder.
#include "common.h"

#include "skins/skin.h"

#include <dlfcn.h>
#include <stdio.h>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <string>

namespace {

// What the decoders did since the last reset.
struct Work {
  unsigned long long inflated; // bytes zlib gave out
  long png_decoders;           // libpng decoders made
  long jpeg_decoders;          // libjpeg decoders ended
  long scans;                  // scans they read, all together
  long rows;                   // rows they gave out
};
Work work;

template <typename Function> Function next_definition(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  fuzz_require(found != nullptr, "the library function is found behind its wrapper");
  return reinterpret_cast<Function>(found);
}

} // namespace

extern "C" int inflate(z_streamp stream, int flush) {
  static const auto real = next_definition<int (*)(z_streamp, int)>("inflate");
  const uLong before = stream->total_out;
  const int result = real(stream, flush);
  work.inflated += stream->total_out - before;
  return result;
}

extern "C" png_structp png_create_read_struct(png_const_charp version, png_voidp error_data, png_error_ptr error,
                                              png_error_ptr warning) {
  static const auto real = next_definition<png_structp (*)(png_const_charp, png_voidp, png_error_ptr, png_error_ptr)>(
      "png_create_read_struct");
  work.png_decoders++;
  return real(version, error_data, error, warning);
}

// libjpeg's decoder ends here whether it finished or failed.
extern "C" void jpeg_destroy_decompress(j_decompress_ptr info) {
  static const auto real = next_definition<void (*)(j_decompress_ptr)>("jpeg_destroy_decompress");
  work.jpeg_decoders++;
  work.scans += info->input_scan_number;
  work.rows += static_cast<long>(info->output_scanline);
  real(info);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_video();
  (void)fuzz_work_dir();
  fuzz_write("picture", data, size);
  work = Work();
  PictureFate fate = PICTURE_MISSING;
  SDL_Surface* decoded = decode_skin_picture("picture", &fate);
  const Work done = work;

  // The cost as the loader judged it, from the same bytes.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool png = size >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0;
  const PictureForm form = png ? PICTURE_PNG : bytes.compare(0, 2, "BM") == 0 ? PICTURE_BMP : PICTURE_JPEG;
  PictureCost cost;
  size_t kept = size;
  const PictureFate judged =
      judge_picture_bytes(reinterpret_cast<unsigned char*>(bytes.empty() ? nullptr : &bytes[0]), &kept, form, &cost);

  const bool reached_decoder = done.png_decoders > 0 || done.jpeg_decoders > 0;
  // The loader inflates a PNG's data to see where it ends, 4096 bytes at a
  // time, and stops once it gives more than the rows.
  if (form == PICTURE_PNG && judged == PICTURE_EXTRA_DATA)
    fuzz_require(done.inflated <= static_cast<unsigned long long>(cost.inflated_bytes) + 4096,
                 "the loader stops inflating once a PNG's data gives more than its rows");
  if (fate != PICTURE_READ && fate != PICTURE_UNDECODABLE && fate != PICTURE_UNCONVERTIBLE)
    fuzz_require(!reached_decoder, "a picture refused for what it would cost never reaches a decoder");
  if (decoded) {
    fuzz_require(judged == PICTURE_READ, "a picture decoded is one its judged cost allows");
    fuzz_require(decoded->w == cost.w && decoded->h == cost.h, "a picture decodes to the size it was judged at");
    fuzz_require(static_cast<long long>(decoded->pitch) * decoded->h <= cost.decoded_bytes,
                 "a decoded picture takes no more memory than was judged");
  }
  if (judged == PICTURE_READ && fate != PICTURE_UNKNOWN_FORM && fate != PICTURE_UNREADABLE) {
    if (form == PICTURE_PNG) {
      // The loader's look and libpng each inflate no more than the rows
      // (the look in 4096 bytes at a time); ancillary chunks never.
      fuzz_require(done.inflated <= 2 * static_cast<unsigned long long>(cost.inflated_bytes) + 4096,
                   "no more bytes are inflated than the picture's rows were judged to have, twice");
      fuzz_require(done.jpeg_decoders == 0, "a PNG reaches no JPEG decoder");
    } else if (form == PICTURE_JPEG) {
      fuzz_require(done.scans <= cost.scans, "libjpeg reads no more scans than were counted");
      fuzz_require(done.rows <= cost.h, "libjpeg gives out no more rows than the frame has");
      const long long pass_work = cost.arithmetic ? JPEG_ARITHMETIC_PASS_WORK : JPEG_PASS_WORK;
      fuzz_require(cost.blocks * done.scans * pass_work + cost.coded_bytes * JPEG_BYTE_WORK <= PICTURE_WORK_MAX,
                   "the scans libjpeg read are within the work a picture may take");
      fuzz_require(done.png_decoders == 0 && done.inflated == 0, "a JPEG reaches no PNG decoder");
    } else {
      fuzz_require(!reached_decoder, "a BMP reaches neither the PNG nor the JPEG decoder");
    }
  }
  SDL_FreeSurface(decoded);
  return 0;
}
