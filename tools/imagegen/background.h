// The background picture, painted from a short list of parameters
// (assets/images/background.txt):
//
//   sky R G B  R G B     colour at the top and at the bottom
//   ribbon Y AMPLITUDE WAVELENGTH PHASE THICKNESS SWELL R G B STRENGTH FADE
//
// A ribbon is a translucent band whose centre follows a sine curve
// (Y + AMPLITUDE * sin(2 pi x / WAVELENGTH + PHASE degrees)) and whose
// thickness breathes by SWELL (0..1) along the curve; STRENGTH (0..1) is its
// opacity at its top edge, FADE (0..1) how much of it is lost by the bottom
// edge. Ribbons are painted in the order listed, each over the previous ones.
//
// The result is dithered to the console's 16-bit colours, so that the
// console shows the same smooth curves as a desktop.
#pragma once

#include "image.h"

#include <string>

RgbImage paint_background(const std::string& parameters_path, int width, int height);
