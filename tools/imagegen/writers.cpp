/*
 * Turns images into PNG files or BMP bytes, and moves raw bytes to and from disk. Both write_png
 * overloads flatten their pixels into one byte buffer and pass it to write_png_file, which owns
 * the file handle and the row pointers, while write_png_rows alone talks to libpng. encode_bmp4
 * only builds bytes in memory; write_file can store them. Failures reach the caller as
 * std::runtime_error.
 */
#include "writers.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// libpng reports errors by longjmp; everything with a destructor stays
// outside this function, so the jump skips nothing but plain data.
bool write_png_rows(FILE* file, int width, int height, int colour_type, const png_color* palette, int palette_size,
                    png_bytepp rows) {
  // With null handlers libpng uses its default ones, which print the message and jump to the
  // setjmp point below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Returns 0 when set and nonzero when libpng jumps back, so this branch is the cleanup for a
  // failure in any call below. png and info are not changed after this point, which keeps their
  // values defined after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, palette_size);
  // libpng keeps only the pointers, so rows and the pixel data must live until png_write_png
  // returns.
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void write_png_file(const std::string& path, int width, int height, int colour_type,
                    const std::vector<png_color>& palette, std::vector<png_byte>& data, size_t row_bytes) {
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  // Row y starts y * row_bytes into data, with no padding between rows; data must not be resized
  // while these pointers are in use.
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = data.data() + y * row_bytes;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot create " + path);
  bool written = write_png_rows(file, width, height, colour_type, palette.empty() ? nullptr : palette.data(),
                                int(palette.size()), rows.data());
  // fclose comes first in the condition so that the file is closed even when libpng failed. Its
  // result counts too, since buffered bytes may only reach the disk here.
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

// BMP numbers are little-endian whatever the host: 0x1234 is stored as 34 12.
void put16(std::vector<unsigned char>& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& out, unsigned long value) {
  put16(out, unsigned(value & 0xFFFF));
  put16(out, unsigned((value >> 16) & 0xFFFF));
}

} // namespace

void write_png(const std::string& path, const RgbImage& image) {
  std::vector<png_byte> data;
  data.reserve(image.pixels.size() * 3);
  for (const Rgb& p : image.pixels) {
    data.push_back(p.r);
    data.push_back(p.g);
    data.push_back(p.b);
  }
  write_png_file(path, image.width, image.height, PNG_COLOR_TYPE_RGB, {}, data, size_t(image.width) * 3);
}

void write_png(const std::string& path, const IndexedImage& image) {
  // Checked before the file is opened, so a bad palette leaves an existing file untouched.
  if (image.palette.empty() || image.palette.size() > 256)
    throw std::runtime_error(path + ": palette must hold 1 to 256 colours");
  std::vector<png_color> palette;
  for (const Rgb& c : image.palette) palette.push_back(png_color{c.r, c.g, c.b});
  std::vector<png_byte> data(image.pixels.begin(), image.pixels.end());
  write_png_file(path, image.width, image.height, PNG_COLOR_TYPE_PALETTE, palette, data, size_t(image.width));
}

std::vector<unsigned char> encode_bmp4(const IndexedImage& image) {
  constexpr unsigned file_header = 14, info_header = 40, colours = 16;
  if (image.palette.size() > colours) throw std::runtime_error("a 16-colour BMP cannot hold more than 16 colours");
  // Rows are padded to whole 4-byte units: 12 pixels are 48 bits, (48 + 31) / 32 gives 2 units, so
  // 8 bytes, the last 2 of them padding.
  const unsigned long row_bytes = (static_cast<unsigned long>(image.width) * 4 + 31) / 32 * 4;
  // 14 + 40 + 64 = 118. All 16 palette slots are written even for a smaller palette, so the offset
  // is the same for every image.
  const unsigned long data_offset = file_header + info_header + colours * 4;
  const unsigned long data_size = row_bytes * static_cast<unsigned long>(image.height);

  std::vector<unsigned char> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, data_offset + data_size);
  put32(out, 0); // reserved
  put32(out, data_offset);

  put32(out, info_header);
  put32(out, static_cast<unsigned long>(image.width));
  put32(out, static_cast<unsigned long>(image.height)); // positive: rows stored bottom-up
  put16(out, 1);                                        // planes
  put16(out, 4);                                        // bits per pixel
  put32(out, 0);                                        // no compression
  put32(out, data_size);
  put32(out, 2835); // 72 dpi
  put32(out, 2835);
  put32(out, colours);
  put32(out, 0);

  for (unsigned i = 0; i < colours; ++i) {
    Rgb c = i < image.palette.size() ? image.palette[i] : Rgb{};
    // BMP palette entries run blue, green, red and a zero byte.
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<unsigned char> row(row_bytes, 0);
    for (int x = 0; x < image.width; ++x) {
      unsigned index = image.at(x, y);
      // Two pixels share a byte, the left one in the high half: indices 3 and 10 give 0x3A. With
      // an odd width the last low half stays 0.
      row[size_t(x) / 2] |= static_cast<unsigned char>(x % 2 == 0 ? index << 4 : index);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

void write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // One check covers both steps, because a stream that failed to open also fails the write.
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::vector<unsigned char> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  // Stream buffer iterators copy every byte, whitespace included; an empty file gives an empty
  // vector.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
