// The pieces of a JPEG written byte by byte, for the test pictures and the
// console check's picture (cross/make_jpeg_picture.cpp): big-endian
// numbers, marker segments and entropy-coded bits.
#pragma once

#include <stddef.h>

#include <string>

// v's low 16 bits, the high byte first.
std::string be16(size_t v);
// A marker segment: 0xFF, the marker, the length of the body and the
// length's two bytes, the body.
std::string jpeg_segment(unsigned char marker, const std::string& body);

// Entropy-coded data: bits from the top, a 0xFF byte followed by a stuffed
// zero, the last byte filled with ones.
struct JpegBits {
  std::string out;
  unsigned held = 0;
  int count = 0;
  // The low `bits` bits of value, the highest first.
  void put(unsigned value, int bits);
  // The coded bytes, the last one filled.
  std::string end();
};
