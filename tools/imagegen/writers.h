// Image files: PNG through libpng, and 16-colour BMP written by hand.
#pragma once

#include "image.h"

#include <string>
#include <vector>

// 8-bit RGB PNG without alpha.
void write_png(const std::string& path, const RgbImage& image);
// 8-bit palette PNG; the palette is stored in the order given.
void write_png(const std::string& path, const IndexedImage& image);
// Uncompressed 4-bit palette BMP (BITMAPINFOHEADER, rows bottom-up, 16
// palette entries; slots past the image's own palette are black).
std::vector<unsigned char> encode_bmp4(const IndexedImage& image);
void write_file(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> read_file(const std::string& path);
