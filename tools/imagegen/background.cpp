/*
 * Turns a parameter file into a finished picture in two stages. The text is first read into a sky
 * gradient and a list of ribbons, and any malformed line stops the run with an exception naming
 * file and line. Each pixel is then computed on its own: gradient colour, then every ribbon
 * blended over it in file order, then reduction to 16-bit levels. Blending stays in doubles on a
 * 0..255 scale until that last step, so rounding happens once per channel.
 */
#include "background.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

struct Colour {
  double r = 0, g = 0, b = 0;
};

struct Ribbon {
  double y = 0, amplitude = 0, wavelength = 1, phase = 0, thickness = 1, swell = 0;
  Colour colour;
  double strength = 0, fade = 0;
};

struct Parameters {
  Colour top, bottom;
  std::vector<Ribbon> ribbons;
};

Parameters read_parameters(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Parameters p;
  bool have_sky = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword[0] == ';') continue;
    auto fail = [&](const std::string& message) {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": " + message);
    };
    if (keyword == "sky") {
      if (!(words >> p.top.r >> p.top.g >> p.top.b >> p.bottom.r >> p.bottom.g >> p.bottom.b))
        fail("sky takes two colours, R G B R G B");
      have_sky = true;
    } else if (keyword == "ribbon") {
      Ribbon r;
      if (!(words >> r.y >> r.amplitude >> r.wavelength >> r.phase >> r.thickness >> r.swell >> r.colour.r >>
            r.colour.g >> r.colour.b >> r.strength >> r.fade))
        fail("ribbon takes Y AMPLITUDE WAVELENGTH PHASE THICKNESS SWELL R G B STRENGTH FADE");
      // coverage divides by the wavelength and by the height of the band, so neither may be zero.
      if (r.wavelength <= 0 || r.thickness <= 0) fail("wavelength and thickness must be positive");
      p.ribbons.push_back(r);
    } else {
      fail("unknown keyword '" + keyword + "'");
    }
    std::string extra;
    // Text after the last value is accepted only as a comment starting with ';'.
    if (words >> extra && extra[0] != ';') fail("unexpected '" + extra + "'");
  }
  if (!have_sky) throw std::runtime_error(path + ": no sky line");
  return p;
}

// Rises from 0 at edge0 to 1 at edge1, flat at both ends. edge0 must be below edge1, as their
// difference is the divisor.
double smoothstep(double edge0, double edge1, double v) {
  double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Opacity of a ribbon at a point; the edges are smoothed over about a pixel.
double coverage(const Ribbon& r, double x, double y) {
  const double angle = 2 * PI * x / r.wavelength + r.phase * PI / 180;
  const double centre = r.y + r.amplitude * std::sin(angle);
  // The factor 0.61 gives the thickness a longer period than the centre line, so the two do not
  // repeat together. A thickness of 20 with swell 0.5 makes half vary between 5 and 15.
  const double half = r.thickness / 2 * (1 + r.swell * std::sin(angle * 0.61 + 1.3));
  const double top = centre - half, bottom = centre + half;
  // The smoothing below reaches only 0.75 beyond each edge, so this early exit cuts nothing
  // visible.
  if (y < top - 1 || y > bottom + 1) return 0;
  const double inside = smoothstep(top - 0.75, top + 0.75, y) * (1 - smoothstep(bottom - 0.75, bottom + 0.75, y));
  const double depth = std::clamp((y - top) / (bottom - top), 0.0, 1.0);
  return r.strength * inside * (1 - r.fade * depth);
}

// 16-bit screens keep 5 bits of red and blue and 6 of green; an ordered
// dither picks between the two nearest levels so gradients do not band.
uint8_t dither(double value, int bits, double threshold) {
  const int levels = (1 << bits) - 1;
  // The threshold decides how often a value is rounded up. For 100 in 5 bits the exact level is
  // about 12.16, so only the three highest of the sixteen thresholds give 13 and the others 12.
  int level = int(std::floor(std::clamp(value, 0.0, 255.0) / 255.0 * levels + threshold));
  level = std::clamp(level, 0, levels);
  // Spread the level back over 8 bits the way a 16-bit screen shows it.
  int high = level << (8 - bits);
  // Copying the top bits into the empty low ones keeps the full range: level 31 of 5 bits becomes
  // 248 | 7 = 255, level 12 becomes 96 | 3 = 99.
  return uint8_t(high | (high >> bits));
}

} // namespace

RgbImage paint_background(const std::string& parameters_path, int width, int height) {
  const Parameters p = read_parameters(parameters_path);
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  RgbImage image(width, height);
  for (int y = 0; y < height; ++y) {
    // A picture one row high takes the top colour instead of dividing by zero.
    const double t = height > 1 ? double(y) / (height - 1) : 0;
    for (int x = 0; x < width; ++x) {
      Colour c{p.top.r + (p.bottom.r - p.top.r) * t, p.top.g + (p.bottom.g - p.top.g) * t,
               p.top.b + (p.bottom.b - p.top.b) * t};
      for (const Ribbon& r : p.ribbons) {
        // 2x2 samples per pixel
        double a = 0;
        for (double sy : {0.25, 0.75})
          for (double sx : {0.25, 0.75}) a += coverage(r, x + sx, y + sy) / 4;
        c.r += (r.colour.r - c.r) * a;
        c.g += (r.colour.g - c.g) * a;
        c.b += (r.colour.b - c.b) * a;
      }
      // Thresholds run from 1/32 to 31/32, never 0 or 1, so a value exactly on a level stays there
      // at every position.
      const double threshold = (bayer[y % 4][x % 4] + 0.5) / 16;
      image.at(x, y) = Rgb{dither(c.r, 5, threshold), dither(c.g, 6, threshold), dither(c.b, 5, threshold)};
    }
  }
  return image;
}
