/*
 * Computes contrast ratios between colours and gathers them over the text pixels of a screen. Each
 * screen yields its own figures, which can then be merged into a running total.
 */
#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace {

// An sRGB channel (0..255) in linear light.
double linear(uint8_t channel) {
  const double c = channel / 255.0;
  // The sRGB curve is a straight line near black: channel 10 (0.0392) takes it, 11 (0.0431) the
  // power.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool same(Rgb8 a, Rgb8 b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

} // namespace

double relative_luminance(Rgb8 c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double contrast_ratio(Rgb8 a, Rgb8 b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ContrastFigures measure_contrast(const Screenshot& shown, const Screenshot& blank, const Screenshot& black_ink,
                                 const Screenshot& white_ink) {
  ContrastFigures f;
  // Stops at the shortest render, so no index runs past a pixel array.
  const size_t count = std::min({shown.pixels.size(), blank.pixels.size(), black_ink.pixels.size(), white_ink.pixels.size()});
  for (size_t k = 0; k < count; k++) {
    if (same(black_ink.pixels[k], white_ink.pixels[k])) continue;
    const double ratio = contrast_ratio(shown.pixels[k], blank.pixels[k]);
    f.text_pixels++;
    f.lowest = std::min(f.lowest, ratio);
    if (ratio < 4.5) f.under_4_5++;
    // Every pixel under 4.5 is counted here too.
    if (ratio < 7) f.under_7++;
  }
  return f;
}

void add_figures(ContrastFigures* total, const ContrastFigures& screen) {
  total->text_pixels += screen.text_pixels;
  // A screen without text brings 21, which leaves the minimum unchanged.
  total->lowest = std::min(total->lowest, screen.lowest);
  total->under_4_5 += screen.under_4_5;
  total->under_7 += screen.under_7;
}
