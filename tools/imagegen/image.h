// In-memory pictures of the generator: true-colour images and palette images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
  bool operator!=(const Rgb& other) const { return !(*this == other); }
};

// Marks transparent pixels: the preview's blit skips this colour, and new RGB images are filled
// with it.
constexpr Rgb KEY_MAGENTA{255, 0, 255};

struct RgbImage {
  int width = 0, height = 0;
  std::vector<Rgb> pixels; // rows top to bottom

  RgbImage() = default;
  RgbImage(int w, int h, Rgb fill = KEY_MAGENTA) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
  // There is no bounds check; callers keep x and y inside the image.
  Rgb& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  const Rgb& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Each pixel must be a valid index into palette, which to_rgb looks up unchecked. One byte per
// pixel limits the usable palette to 256 colours.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<Rgb> palette;
  std::vector<uint8_t> pixels; // palette indices, rows top to bottom

  IndexedImage() = default;
  // Pixels start at index 0, so whatever is left undrawn shows the first palette colour.
  IndexedImage(int w, int h, std::vector<Rgb> colours)
      : width(w), height(h), palette(std::move(colours)), pixels(size_t(w) * size_t(h), 0) {}
  uint8_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The key colour passes through as ordinary magenta, so transparency survives the conversion.
inline RgbImage to_rgb(const IndexedImage& image) {
  RgbImage out(image.width, image.height);
  for (size_t i = 0; i < image.pixels.size(); ++i) out.pixels[i] = image.palette[image.pixels[i]];
  return out;
}
