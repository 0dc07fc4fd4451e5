// The picture bounds against what decoding really spends: the input becomes
// a skin picture file and is decoded as the loader decodes it, and the
// console cycles it took (its processor time at the speed the program
// measured for this machine) are held to the skin's budget, whether the
// picture was accepted or refused. A PNG's walk is checked too: the decoder
// is handed exactly the chunks drawing needs, in their order, the pixel
// chunks' bytes counted as they are.
#include "common.h"

#include "skins/skin.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

unsigned long be32(const unsigned char* p) {
  return static_cast<unsigned long>(p[0]) << 24 | static_cast<unsigned long>(p[1]) << 16 |
         static_cast<unsigned long>(p[2]) << 8 | p[3];
}

bool kept_type(const unsigned char* type) {
  return memcmp(type, "IHDR", 4) == 0 || memcmp(type, "PLTE", 4) == 0 || memcmp(type, "tRNS", 4) == 0 ||
         memcmp(type, "IDAT", 4) == 0 || memcmp(type, "IEND", 4) == 0;
}

// The chunks of the kept types of a PNG's bytes, from its signature to its
// end chunk or to the last whole chunk, as one string; the bytes of its
// pixel chunks' bodies go to *pixel_bytes.
std::string kept_chunks(const std::string& bytes, long* pixel_bytes) {
  std::string kept;
  *pixel_bytes = 0;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t at = 8; bytes.size() - at >= 12;) {
    const unsigned long length = be32(data + at);
    if (length > bytes.size() - at - 12) break;
    const unsigned char* type = data + at + 4;
    if (kept_type(type)) kept += bytes.substr(at, 12 + length);
    if (memcmp(type, "IDAT", 4) == 0) *pixel_bytes += static_cast<long>(length);
    at += 12 + length;
    if (memcmp(type, "IEND", 4) == 0) break;
  }
  return kept;
}

// Whether libjpeg may decode on from zeros once its input stops: an
// arithmetic-coded frame, which only its sides bound (docs/reliability.md).
bool arithmetic_jpeg(const std::string& bytes) {
  JpegWalk walk;
  return walk_jpeg(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &walk) && walk.marker >= 0xC9;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_video();
  (void)fuzz_work_dir();
  fuzz_write("picture", data, size);
  PictureBudget budget;
  start_picture_budget(&budget);
  begin_picture(&budget);
  PictureFate fate = PICTURE_MISSING;
  SDL_Surface* decoded = decode_skin_picture("picture", &fate, &budget);
  const bool within = end_picture(&budget);
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // Accepted or refused, the picture took no more than the budget and what
  // a decoder does with the bytes of its last read.
  if (!arithmetic_jpeg(bytes))
    fuzz_require(budget.cycles <= SKIN_PICTURE_CYCLES * 3 / 2, "a picture takes no more than the skin's budget");
  if (decoded) fuzz_require(within && fate == PICTURE_READ, "a picture shown was decoded within the budget");

  std::string judged = bytes;
  size_t kept = judged.size();
  PictureForm form = PICTURE_JPEG;
  PictureCost cost;
  memset(&cost, 0, sizeof cost);
  PictureFate walked = PICTURE_UNKNOWN_FORM;
  if (picture_form(data, size, &form))
    walked = judge_picture_bytes(reinterpret_cast<unsigned char*>(&judged[0]), &kept, form, &cost);
  if (decoded) {
    fuzz_require(walked == PICTURE_READ, "a picture decoded is one its bytes allow");
    fuzz_require(decoded->w == cost.w && decoded->h == cost.h, "a picture decodes to the sides its header gives");
    fuzz_require(static_cast<long long>(decoded->pitch) * decoded->h <= cost.decoded_bytes,
                 "a decoded picture takes no more memory than its sides give");
  }
  if (form == PICTURE_PNG && walked == PICTURE_READ) {
    // What the decoder is handed: the signature, then the input's chunks of
    // the kept types as they were, each whole, up to its end chunk.
    long pixel_bytes = 0;
    const std::string expected = bytes.substr(0, 8) + kept_chunks(bytes, &pixel_bytes);
    fuzz_require(judged.substr(0, kept) == expected, "a PNG is handed on with its kept chunks as they were");
    fuzz_require(cost.pixel_bytes == pixel_bytes, "a PNG's pixel chunks are counted whole");
    fuzz_require(cost.ended == (kept >= 12 && judged.compare(kept - 8, 4, "IEND") == 0),
                 "a PNG is given an end chunk exactly when it has none");
  }
  SDL_FreeSurface(decoded);
  return 0;
}
