#include "support/pictures.h"

#include <algorithm>

namespace {

std::string be16(size_t v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }

std::string segment(unsigned char marker, const std::string& body) {
  return std::string(1, '\xFF') + static_cast<char>(marker) + be16(body.size() + 2) + body;
}

// Coded data: bits from the top, a 0xFF byte followed by a stuffed zero,
// the last byte filled with ones.
struct Bits {
  std::string out;
  unsigned held = 0;
  int count = 0;
  void put(unsigned value, int bits) {
    for (int k = bits - 1; k >= 0; k--) {
      held = held << 1 | (value >> k & 1);
      if (++count == 8) {
        out += static_cast<char>(held);
        if (held == 0xFF) out += '\0';
        held = 0;
        count = 0;
      }
    }
  }
  std::string end() {
    while (count != 0) put(1, 1);
    return out;
  }
};

} // namespace

std::string progressive_jpeg(int w, int h, int scans) {
  std::string jpeg("\xFF\xD8", 2);
  jpeg += segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
  jpeg +=
      segment(0xC2, std::string(1, '\x08') + be16(size_t(h)) + be16(size_t(w)) + std::string("\x01\x01\x11\x00", 4));
  // DC: one code, "0", for a difference of nothing. AC: the runs of empty
  // blocks of 2^r to 2^(r+1)-1 (r = 0 to 14), each a code of four bits, r.
  jpeg += segment(0xC4, std::string("\x00\x01", 2) + std::string(15, '\0') + std::string(1, '\0'));
  std::string ac("\x10\x00\x00\x00\x0F", 5);
  ac += std::string(12, '\0');
  for (int r = 0; r < 15; r++) ac += static_cast<char>(r << 4);
  jpeg += segment(0xC4, ac);
  const int blocks = ((w + 7) / 8) * ((h + 7) / 8);
  jpeg += segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6));
  Bits dc;
  for (int b = 0; b < blocks; b++) dc.put(0, 1);
  jpeg += dc.end();
  for (int s = 1; s < scans; s++) {
    const char band = static_cast<char>(1 + (s - 1) % 63);
    jpeg += segment(0xDA, std::string("\x01\x01\x00", 3) + band + band + '\0');
    Bits runs;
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
