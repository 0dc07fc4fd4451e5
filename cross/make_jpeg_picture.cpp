// Writes a 320x240 baseline JPEG of colour bands for the tour of the static
// ARM program, whose JPEG loader is linked for real: every 8x8 block one
// colour (its DC coefficient; no AC coefficient), luminance rising to the
// right and down, the two colour differences across and down, so that a
// decoder that gets any block wrong shows a picture of its own.
//
//   make_jpeg_picture OUT.jpg
#include "shared/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const int WIDTH = 320, HEIGHT = 240, COMPONENTS = 3;

// The DC coefficient of a block of component c: with the quantiser 8, its
// samples are 128 + the coefficient.
int coefficient(int c, int bx, int by) {
  if (c == 0) return bx * 3 + by * 2 - 100;
  if (c == 1) return by * 4 - 60;
  return bx * 3 - 60;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_jpeg_picture OUT.jpg\n", stderr);
    return 2;
  }
  std::string jpeg{char(0xFF), char(0xD8)};
  jpeg += jpeg_segment(0xDB, std::string(1, '\0') + std::string(64, '\x08'));
  std::string frame = std::string(1, '\x08') + be16(HEIGHT) + be16(WIDTH) + char(COMPONENTS);
  for (int c = 0; c < COMPONENTS; c++) frame += std::string{char(c + 1), '\x11', '\0'};
  jpeg += jpeg_segment(0xC0, frame);
  // DC: the twelve sizes of a difference, each a code of four bits (the
  // size itself). AC: only the end of block, the code "0".
  std::string dc_counts(16, '\0'), ac_counts(16, '\0');
  dc_counts[3] = 12;
  ac_counts[0] = 1;
  std::string dc_sizes;
  for (int s = 0; s < 12; s++) dc_sizes += char(s);
  jpeg += jpeg_segment(0xC4, std::string(1, '\x00') + dc_counts + dc_sizes);
  jpeg += jpeg_segment(0xC4, std::string(1, '\x10') + ac_counts + std::string(1, '\0'));
  std::string scan(1, char(COMPONENTS));
  for (int c = 0; c < COMPONENTS; c++) scan += std::string{char(c + 1), '\0'};
  jpeg += jpeg_segment(0xDA, scan + std::string{'\0', '\x3F', '\0'});
  JpegBits bits;
  int previous[COMPONENTS] = {0, 0, 0};
  for (int by = 0; by < HEIGHT / 8; by++)
    for (int bx = 0; bx < WIDTH / 8; bx++)
      for (int c = 0; c < COMPONENTS; c++) {
        const int now = coefficient(c, bx, by), difference = now - previous[c];
        previous[c] = now;
        int size = 0;
        while ((1 << size) <= std::abs(difference)) size++;
        bits.put(unsigned(size), 4);
        bits.put(unsigned(difference < 0 ? difference + (1 << size) - 1 : difference), size);
        bits.put(0, 1);
      }
  jpeg += bits.end() + std::string{char(0xFF), char(0xD9)};
  FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(jpeg.data(), 1, jpeg.size(), out) != jpeg.size() || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
