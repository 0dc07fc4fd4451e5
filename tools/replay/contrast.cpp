#include "contrast.h"

#include "core/browsing.h"
#include "core/layout.h"
#include "platform/count_of.h"
#include "ui/keyboard.h"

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

bool grey_of(Rgb8 c, uint8_t level) { return c.r == level && c.g == level && c.b == level; }

constexpr double PI = 3.14159265358979323846;
double radians(double degrees) { return degrees * PI / 180; }
double degrees(double radians) { return radians * 180 / PI; }

// What the two renders with a blank font tell of each pixel of a screen.
struct Layers {
  int w = 0, h = 0;
  std::vector<char> ground; // a panel's: the background's (it differs between
                            // the renders) in the panels' brightness
  std::vector<char> black;  // drawn black over the background
  std::vector<char> white;  // drawn white over it
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  size_t at(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); }
};

// Every pair of a mark pixel and a ground pixel beside it, side by side;
// the ground pixel lies in the rectangle given (the whole screen, or a
// thumb's track).
void measure_marks(const Screenshot& shown, const Layers& l, const std::vector<char>& mark, int gx, int gy, int gw,
                   int gh, SelectionFigures* f) {
  static const int beside[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (int y = 0; y < l.h; y++)
    for (int x = 0; x < l.w; x++) {
      if (!mark[l.at(x, y)]) continue;
      bool grounded = false;
      for (const auto& d : beside) {
        const int nx = x + d[0], ny = y + d[1];
        if (!l.inside(nx, ny) || nx < gx || ny < gy || nx >= gx + gw || ny >= gy + gh || !l.ground[l.at(nx, ny)])
          continue;
        f->lowest = std::min(f->lowest, contrast_ratio(shown.pixels[l.at(x, y)], shown.pixels[l.at(nx, ny)]));
        grounded = true;
      }
      if (grounded) f->mark_pixels++;
    }
}

// A thumb: the white drawn in its track, against the track beside it.
void measure_thumb(const Screenshot& shown, const Layers& l, int x, int y, int w, int h, SelectionFigures* f) {
  std::vector<char> thumb(l.white.size(), 0);
  for (int ty = y; ty < y + h; ty++)
    for (int tx = x; tx < x + w; tx++)
      if (l.inside(tx, ty)) thumb[l.at(tx, ty)] = l.white[l.at(tx, ty)];
  measure_marks(shown, l, thumb, x, y, w, h, f);
}

} // namespace

double relative_luminance(Rgb8 c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double contrast_ratio(Rgb8 a, Rgb8 b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ContrastFigures measure_contrast(const Screenshot& shown, const Screenshot& blank, const Screenshot& black_ink,
                                 const Screenshot& white_ink) {
  ContrastFigures f;
  const size_t count =
      std::min({shown.pixels.size(), blank.pixels.size(), black_ink.pixels.size(), white_ink.pixels.size()});
  for (size_t k = 0; k < count; k++) {
    if (same(black_ink.pixels[k], white_ink.pixels[k])) continue;
    const double ratio = contrast_ratio(shown.pixels[k], blank.pixels[k]);
    f.text_pixels++;
    if (ratio < f.lowest && shown.w > 0) {
      f.lowest = ratio;
      f.lowest_x = static_cast<int>(k % static_cast<size_t>(shown.w));
      f.lowest_y = static_cast<int>(k / static_cast<size_t>(shown.w));
    }
    if (ratio < 4.5) f.under_4_5++;
    if (ratio < 7) f.under_7++;
  }
  return f;
}

void add_figures(ContrastFigures* total, const ContrastFigures& one) {
  total->text_pixels += one.text_pixels;
  if (one.lowest < total->lowest) {
    total->lowest = one.lowest;
    total->lowest_x = one.lowest_x;
    total->lowest_y = one.lowest_y;
  }
  total->under_4_5 += one.under_4_5;
  total->under_7 += one.under_7;
}

MarkPlace cursor_bar_at(int row) {
  return MarkPlace{CURSOR_BAR, CURSOR_BAR_X, LIST_TOP + ROW_HEIGHT * row, CURSOR_BAR_W, ROW_HEIGHT};
}

MarkPlace settings_bar_at(int row) {
  return MarkPlace{SETTINGS_BAR, 0, SETTINGS_FIRST_ROW_Y + ROW_HEIGHT * row, 0, ROW_HEIGHT};
}

// A dialog's title bar stands as high above the middle as its lines are
// high; the two choices are its last two lines.
int dialog_top(int lines) { return DIALOG_MIDDLE_Y - ROW_HEIGHT * lines / 2; }

MarkPlace dialog_choice_at(int lines, int choice) {
  return MarkPlace{DIALOG_CHOICE, 0, dialog_top(lines) + ROW_HEIGHT * (lines - 2 + choice), 0, ROW_HEIGHT};
}

// The strip is centred, its chosen cell framed one pixel around the glyph.
MarkPlace keyboard_cell_at(int lines, int strip_line) {
  return MarkPlace{KEYBOARD_CELL, (SCREEN_W - STRIP_CELLS * GLYPH_W) / 2 + SELECTED_CELL * GLYPH_W - 1,
                   dialog_top(lines) + TEXT_DY + ROW_HEIGHT * strip_line - 1, GLYPH_W + 1, GLYPH_H + 2};
}

const char* mark_name(MarkKind kind) {
  switch (kind) {
  case CURSOR_BAR: return "the browser's cursor bar";
  case SETTINGS_BAR: return "the settings screen's cursor bar";
  case DIALOG_CHOICE: return "the dialog's chosen answer";
  case KEYBOARD_CELL: return "the keyboard's chosen cell";
  }
  return "a mark";
}

namespace {

SheetScreen browser_at(const char* shot, int row) { return SheetScreen{shot, 1, {cursor_bar_at(row)}}; }
SheetScreen dialog_at(const char* shot, int lines, int choice) {
  return SheetScreen{shot, 1, {dialog_choice_at(lines, choice)}};
}
// A name dialog: its own lines, the name, the strip and the two choices.
SheetScreen keyboard_at(const char* shot, int own_lines, int choice) {
  const int lines = own_lines + 4;
  return SheetScreen{shot, 2, {keyboard_cell_at(lines, own_lines + 1), dialog_choice_at(lines, choice)}};
}

} // namespace

// The screenshots of scripts/sheet.txt, where its taps leave each mark:
// the browser's cursor on the first row, but on hello.gpe behind the
// prompt and the notice about it and on readme.txt behind the prompt to
// choose its program; every dialog on its first choice; the settings
// screen's cursor on its first row.
const SheetScreen sheet_screens[] = {
    browser_at("01-browser.png", 0),
    browser_at("02-tool-launch.png", 0),
    browser_at("03-tool-rename.png", 0),
    browser_at("04-tool-cut.png", 0),
    browser_at("05-tool-copy.png", 0),
    browser_at("06-tool-delete.png", 0),
    browser_at("07-tool-new-folder.png", 0),
    browser_at("08-tool-explore.png", 0),
    dialog_at("09-launcher.png", 7, 0),
    browser_at("10-prompt-after-cut-or-copy.png", 3), // behind the prompt
    browser_at("11-notice-paste-elsewhere.png", 3),   // behind the notice
    dialog_at("12-copy-dialog.png", 8, 0),
    dialog_at("13-overwrite.png", 7, 0),
    keyboard_at("14-rename-keyboard.png", 5, 0),
    dialog_at("15-delete.png", 6, 0),
    keyboard_at("16-new-folder-keyboard.png", 4, 0),
    browser_at("17-notice-folder-into-itself.png", 0),
    dialog_at("18-move-dialog.png", 8, 0),
    dialog_at("19-associated-program.png", 7, 0),
    browser_at("20-prompt-choose-program.png", 3),
    dialog_at("21-open-with.png", 9, 0),
    SheetScreen{"22-settings.png", 1, {settings_bar_at(0)}},
    dialog_at("23-quit.png", 3, 0),
};
const int SHEET_SCREEN_COUNT = static_cast<int>(count_of(sheet_screens));

const SheetScreen* sheet_screen_of(const std::string& shot) {
  for (const SheetScreen& s : sheet_screens)
    if (shot == s.shot) return &s;
  return nullptr;
}

namespace {

// Finds an own mark at its place, black there, and adds its pixels to mark:
// the cursor bar less the icon drawn over it; a bar centred on the screen
// as wide as the black run through the middle of its row.
bool find_mark(const Layers& l, const MarkPlace& place, std::vector<char>* mark) {
  int x = place.x, w = place.w;
  if (w == 0) {
    const int y = place.y + place.h / 2;
    int left = l.w / 2, right = l.w / 2;
    if (!l.inside(left, y) || !l.black[l.at(left, y)]) return false;
    while (l.inside(left - 1, y) && l.black[l.at(left - 1, y)]) left--;
    while (l.inside(right + 1, y) && l.black[l.at(right + 1, y)]) right++;
    x = left;
    w = right - left + 1;
    if (x != (l.w - w) / 2) return false;
  }
  for (int y = place.y; y < place.y + place.h; y++)
    for (int px = x; px < x + w; px++) {
      const bool under_icon =
          place.kind == CURSOR_BAR && px >= ICON_X && px < ICON_X + ICON_SIDE && y < place.y + ICON_SIDE;
      if (!l.inside(px, y) || (!under_icon && !l.black[l.at(px, y)])) return false;
    }
  for (int y = place.y; y < place.y + place.h; y++)
    for (int px = x; px < x + w; px++)
      if (l.black[l.at(px, y)]) (*mark)[l.at(px, y)] = 1;
  return true;
}

} // namespace

SelectionFigures measure_selection(const Screenshot& blank, const Screenshot& far, const Screenshot& panels,
                                   const SheetScreen& shot) {
  SelectionFigures f;
  const size_t size = static_cast<size_t>(blank.w) * static_cast<size_t>(blank.h);
  if (blank.w != far.w || blank.h != far.h || blank.w != panels.w || blank.h != panels.h ||
      blank.pixels.size() != size || far.pixels.size() != size || panels.pixels.size() != size) {
    f.missing = "every mark (the renders differ in size)";
    return f;
  }
  Layers l;
  l.w = blank.w;
  l.h = blank.h;
  const size_t count = blank.pixels.size();
  l.ground.resize(count);
  l.black.resize(count);
  l.white.resize(count);
  for (size_t k = 0; k < count; k++) {
    const bool drawn = same(blank.pixels[k], far.pixels[k]);
    l.ground[k] = !drawn && same(blank.pixels[k], panels.pixels[k]);
    l.black[k] = drawn && grey_of(blank.pixels[k], 0);
    l.white[k] = drawn && grey_of(blank.pixels[k], 255);
  }
  // The screen's own marks, each measured on its own: one not there, or
  // with no panel beside it, is missing whatever else the screen shows.
  for (int m = 0; m < shot.mark_count && m < SCREEN_MARKS_MAX; m++) {
    std::vector<char> own(count, 0);
    SelectionFigures one;
    if (find_mark(l, shot.marks[m], &own)) measure_marks(blank, l, own, 0, 0, l.w, l.h, &one);
    if (one.mark_pixels == 0) f.missing += (f.missing.empty() ? "" : ", ") + std::string(mark_name(shot.marks[m].kind));
    add_selection(&f, one);
  }
  // The selected tool: the black cell behind its picture, seen at its left
  // and top edges and through the picture's transparent pixels.
  std::vector<char> mark(count, 0);
  for (int t = 0; t < TOOL_COUNT; t++) {
    const int x = TOOL_STRIP_X - 1 + TOOL_CELL_W * t, y = TOOL_STRIP_Y - 1;
    bool framed = l.inside(x, y + TOOL_CELL_H);
    for (int fy = y; fy <= y + TOOL_CELL_H && framed; fy++) framed = l.black[l.at(x, fy)] != 0;
    for (int fy = y; fy <= y + TOOL_CELL_H && framed; fy++)
      for (int fx = x; fx <= x + TOOL_CELL_W; fx++)
        if (l.inside(fx, fy)) mark[l.at(fx, fy)] = l.black[l.at(fx, fy)];
  }
  measure_marks(blank, l, mark, 0, 0, l.w, l.h, &f);
  measure_thumb(blank, l, TRACK_X, TRACK_TOP, TRACK_W, TRACK_H, &f);
  measure_thumb(blank, l, HBAR_X, HBAR_Y, HBAR_W, HBAR_H, &f);
  return f;
}

void add_selection(SelectionFigures* total, const SelectionFigures& one) {
  total->mark_pixels += one.mark_pixels;
  total->lowest = std::min(total->lowest, one.lowest);
}

Lab lab_of(Rgb8 c) {
  const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
  // sRGB's primaries in CIE XYZ, each against the D65 white.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double edge = 6.0 / 29;
  auto f = [edge](double t) { return t > edge * edge * edge ? std::cbrt(t) : t / (3 * edge * edge) + 4.0 / 29; };
  return Lab{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double ciede2000(const Lab& x, const Lab& y) {
  const double pow25_7 = std::pow(25.0, 7);
  const double c_mean = (std::hypot(x.a, x.b) + std::hypot(y.a, y.b)) / 2;
  const double g = 0.5 * (1 - std::sqrt(std::pow(c_mean, 7) / (std::pow(c_mean, 7) + pow25_7)));
  const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
  const double c1 = std::hypot(a1, x.b), c2 = std::hypot(a2, y.b);
  auto hue = [](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
  const double dl = y.l - x.l, dc = c2 - c1;
  double dh = 0;
  if (c1 * c2 != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    else if (dh < -180) dh += 360;
  }
  const double dhh = 2 * std::sqrt(c1 * c2) * std::sin(radians(dh / 2));
  const double l_mean = (x.l + y.l) / 2, c_mean2 = (c1 + c2) / 2;
  double h_mean = h1 + h2;
  if (c1 * c2 != 0) {
    if (std::fabs(h1 - h2) <= 180) h_mean = (h1 + h2) / 2;
    else if (h1 + h2 < 360) h_mean = (h1 + h2 + 360) / 2;
    else h_mean = (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(radians(h_mean - 30)) + 0.24 * std::cos(radians(2 * h_mean)) +
                   0.32 * std::cos(radians(3 * h_mean + 6)) - 0.20 * std::cos(radians(4 * h_mean - 63));
  const double theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
  const double rc = 2 * std::sqrt(std::pow(c_mean2, 7) / (std::pow(c_mean2, 7) + pow25_7));
  const double sl = 1 + 0.015 * std::pow(l_mean - 50, 2) / std::sqrt(20 + std::pow(l_mean - 50, 2));
  const double sc = 1 + 0.045 * c_mean2, sh = 1 + 0.015 * c_mean2 * t;
  const double rt = -std::sin(radians(2 * theta)) * rc;
  const double el = dl / sl, ec = dc / sc, eh = dhh / sh;
  return std::sqrt(el * el + ec * ec + eh * eh + rt * ec * eh);
}

double lowest_difference(const std::vector<Rgb8>& a, const std::vector<Rgb8>& b) {
  if (a.empty() || b.empty()) return 0;
  double lowest = -1;
  for (Rgb8 x : a)
    for (Rgb8 y : b) {
      const double d = ciede2000(lab_of(x), lab_of(y));
      if (lowest < 0 || d < lowest) lowest = d;
    }
  return lowest;
}
