// The contrast of the text on a screen, by the measure of the web's
// accessibility guidelines (WCAG 2): the relative luminance of each colour,
// and the ratio (L1 + 0.05) / (L2 + 0.05) of the lighter to the darker,
// from 1 (no contrast) to 21 (black on white).
//
// Which pixels are text, and what lies behind them, is found from four
// renders of the same screen: as it is; with the font blank (every glyph
// pixel transparent), which gives the colour behind each glyph pixel; and
// with every glyph pixel black, and white. A pixel that differs between
// the black and the white render is a glyph pixel that shows: whatever its
// colour, it cannot be both black and white behind the text.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct Rgb8 {
  uint8_t r, g, b;
};

struct Screenshot {
  int w = 0, h = 0;
  std::vector<Rgb8> pixels; // rows top to bottom
};

double relative_luminance(Rgb8 c);
double contrast_ratio(Rgb8 a, Rgb8 b);

struct ContrastFigures {
  long text_pixels = 0;
  double lowest = 21; // 21 when there is no text
  long under_4_5 = 0; // text pixels under 4.5:1
  long under_7 = 0;   // text pixels under 7:1
};

// The figures of one screen from its four renders, all of one size.
ContrastFigures measure_contrast(const Screenshot& shown, const Screenshot& blank, const Screenshot& black_ink,
                                 const Screenshot& white_ink);
// Adds a screen's figures to a total.
void add_figures(ContrastFigures* total, const ContrastFigures& screen);
