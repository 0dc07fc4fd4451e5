// The contrast of vorpex-replay: the sheet's script played five times (the
// skin as it is, its font blank, black and white, and the font blank on a
// far background), the screenshots measured by contrast.h's measures, one
// line a screen, the inks' differences and each goal's verdict.
#pragma once

#include "sheet.h"

// Plays the sheet's script once for each render, then compares the
// screenshots and prints the figures and the verdict. Returns the exit
// status: 0 when the skin meets every goal, 1 when one falls short or a
// play fails, 2 when the skin or the language cannot be chosen, and
// CARD_NOT_AS_MADE as the sheet does.
int measure_sheet_contrast(Sheet* sheet);
