/*
 * Builds JPEG bytes in strings; JpegBits carries a partial byte from one put to the next until end
 * fills it.
 */
#include "shared/jpeg_writer.h"

std::string be16(size_t v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }

std::string jpeg_segment(unsigned char marker, const std::string& body) {
  return std::string(1, '\xFF') + static_cast<char>(marker) + be16(body.size() + 2) + body;
}

void JpegBits::put(unsigned value, int bits) {
  for (int k = bits - 1; k >= 0; k--) {
    held = held << 1 | (value >> k & 1);
    if (++count == 8) {
      out += static_cast<char>(held);
      // A decoder would take a bare 0xFF here for the start of a marker.
      if (held == 0xFF) out += '\0';
      held = 0;
      count = 0;
    }
  }
}

std::string JpegBits::end() {
  while (count != 0) put(1, 1);
  return out;
}
