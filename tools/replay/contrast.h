// What a person must see on a screen, in three figures.
//
// Text and selection by the contrast of the web's accessibility guidelines
// (WCAG 2): the relative luminance of each colour, and the ratio
// (L1 + 0.05) / (L2 + 0.05) of the lighter to the darker, from 1 (no
// contrast) to 21 (black on white).
//
// Text: which pixels are text, and what lies behind them, is found from
// four renders of the same screen: as it is; with the font blank (every
// glyph pixel transparent), which gives the colour behind each glyph pixel;
// and with every glyph pixel black, and white. A pixel that differs between
// the black and the white render is a glyph pixel that shows: whatever its
// colour, it cannot be both black and white behind the text.
//
// Selection: the marks that show what is chosen (each screen's own, where
// the sheet's table of screens puts it: the black bar of a list or of a
// dialog's chosen answer, the keyboard's black cell; and the selected
// tool's black frame, the white scroll thumbs) against the panel they lie
// on. Two
// renders with the font blank tell them apart: one with the skin's
// background, one with a background far from it in every pixel. A pixel
// that differs is the background's (a panel, a header, the backdrop); one
// that does not was drawn over it. Of the background's pixels, those of the
// panels (the background darkened once by the gamma setting, where headers
// are darkened twice) are the ground a mark is seen on.
//
// Ink: the colours of the font's rows, which tell in one list a name from a
// marked one, one where a paste may go and one where it may not, told apart
// by their CIEDE2000 difference.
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

// The goals a skin is held to: text at least 4.5:1 against what lies
// behind it, a selection mark at least 3:1 against the panel beside it,
// and the inks of a list at least 20 apart (CIEDE2000).
constexpr double TEXT_GOAL = 4.5;
constexpr double SELECTION_GOAL = 3.0;
constexpr double INK_GOAL = 20.0;

double relative_luminance(Rgb8 c);
double contrast_ratio(Rgb8 a, Rgb8 b);

struct ContrastFigures {
  long text_pixels = 0;
  double lowest = 21;               // 21 when there is no text
  long under_4_5 = 0;               // text pixels under 4.5:1
  long under_7 = 0;                 // text pixels under 7:1
  int lowest_x = -1, lowest_y = -1; // the first text pixel of the lowest ratio
};

// The text figures of one screen from its four renders, all of one size.
ContrastFigures measure_contrast(const Screenshot& shown, const Screenshot& blank, const Screenshot& black_ink,
                                 const Screenshot& white_ink);
// Adds a screen's figures to a total.
void add_figures(ContrastFigures* total, const ContrastFigures& one);

// The marks that show what is chosen, each screen's own: the browser's
// cursor bar, the settings screen's, the chosen answer of a dialog (its bar)
// and the keyboard's chosen cell, all black. Where each lies follows from
// the screen's layout: a rectangle, or for the bars of the dialogs and the
// settings screen, whose width follows the texts of the language, a row of
// that height centred on the screen (w 0), as wide as the bar is found.
enum MarkKind {
  CURSOR_BAR,
  SETTINGS_BAR,
  DIALOG_CHOICE,
  KEYBOARD_CELL
};
struct MarkPlace {
  MarkKind kind;
  int x, y, w, h;
};
// The browser's cursor bar on row k of the list.
MarkPlace cursor_bar_at(int row);
// The settings screen's cursor bar on its row k.
MarkPlace settings_bar_at(int row);
// The bar of choice 0 or 1 of a dialog of that many lines.
MarkPlace dialog_choice_at(int lines, int choice);
// The keyboard's chosen cell in a dialog of that many lines whose strip is
// the line given.
MarkPlace keyboard_cell_at(int lines, int strip_line);
// "the browser's cursor bar", ...
const char* mark_name(MarkKind kind);

// A screenshot of the contact sheet's tour and its own marks, each of which
// it must show. A notice box has none of its own: the screen's mark is the
// one behind it (the browser's cursor bar), or none.
const int SCREEN_MARKS_MAX = 2;
struct SheetScreen {
  const char* shot; // its file's name as the sheet's script takes it
  int mark_count;
  MarkPlace marks[SCREEN_MARKS_MAX];
};
// Every screenshot of the sheet's script, in its order.
extern const SheetScreen sheet_screens[];
extern const int SHEET_SCREEN_COUNT;
// The screen of that file name, nullptr when the sheet takes none of it.
const SheetScreen* sheet_screen_of(const std::string& shot);

// The lowest contrast of a selection mark against the ground beside it on
// one screen, from its two renders with the font blank (the skin's
// background and the far one) and the background as the panels show it,
// all of one size. The marks: the screen's own, where its layout puts
// them, black there (the pixels under an icon drawn over the cursor bar
// aside); the black frame of the selected tool; the white thumbs on their
// tracks. The ground: the panels' pixels that touch a mark's pixel side by
// side (for a thumb, those of its track). An own mark that is not there,
// or that has no ground beside it, is named in missing.
struct SelectionFigures {
  long mark_pixels = 0; // mark pixels with ground beside them
  double lowest = 21;   // 21 when there is none
  std::string missing;  // the own marks not found, "" when each was
};
SelectionFigures measure_selection(const Screenshot& blank, const Screenshot& far, const Screenshot& panels,
                                   const SheetScreen& shot);
// Adds a screen's figures to a total (what is missing is the screen's own).
void add_selection(SelectionFigures* total, const SelectionFigures& one);

// A colour of the screen in CIE L*a*b* (the sRGB colour seen in daylight,
// the D65 white): L* from 0 (black) to 100 (white).
struct Lab {
  double l, a, b;
};
Lab lab_of(Rgb8 c);
// The CIEDE2000 colour difference of two colours, with the weights of the
// graphic arts (kL = kC = kH = 1): about 1 for a difference just seen side
// by side, 20 and more for colours that tell their meaning apart at a look.
double ciede2000(const Lab& x, const Lab& y);
// The lowest difference between a colour of one set and a colour of the
// other; 0 when a set is empty (an ink that is not drawn tells nothing).
double lowest_difference(const std::vector<Rgb8>& a, const std::vector<Rgb8>& b);
