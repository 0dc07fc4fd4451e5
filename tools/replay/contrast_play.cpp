// The contrast's five plays of the sheet's script, their screenshots
// measured, and the verdict printed (see contrast_play.h).
#include "contrast_play.h"

#include "contrast.h"

#include "core/layout.h"
#include "core/settings_record.h"
#include "platform/count_of.h"
#include "platform/script.h"
#include "settings/config.h"
#include "shared/files.h"
#include "skins/skin.h"
#include "ui/draw.h"

#include <SDL_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// A picture the program shows with the skin (its own, else the built-in
// one of its role) in the 16-bit colours of the screen.
SDL_Surface* shown_picture(const std::string& skin_name, SkinPictureRole role) {
  SDL_Surface* format = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
  if (!format) return nullptr;
  PictureFate fate;
  SDL_Surface* decoded = decode_skin_picture(("skin/" + skin_name + "/" + skin_pictures[role].file).c_str(), &fate);
  SDL_Surface* shown = decoded ? SDL_ConvertSurface(decoded, format->format, SDL_SWSURFACE) : nullptr;
  SDL_FreeSurface(decoded);
  if (!shown) {
    decoded = decode_builtin_png(*skin_pictures[role].builtin);
    shown = decoded ? SDL_ConvertSurface(decoded, format->format, SDL_SWSURFACE) : nullptr;
    SDL_FreeSurface(decoded);
  }
  SDL_FreeSurface(format);
  return shown;
}

Uint16 pixel_of(SDL_Surface* picture, int x, int y) {
  Uint16 value;
  memcpy(&value, static_cast<const Uint8*>(picture->pixels) + y * picture->pitch + 2 * x, 2);
  return value;
}

// The font with every glyph pixel (every one not of the key colour) in the
// ink given, or transparent too when blank; written as a PNG.
bool write_font_variant(SDL_Surface* font, bool blank, Uint8 ink, const std::string& path) {
  SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, font->w, font->h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  if (!out) return false;
  const Uint32 key = SDL_MapRGB(font->format, 255, 0, 255);
  const Uint32 magenta = SDL_MapRGB(out->format, 255, 0, 255), inked = SDL_MapRGB(out->format, ink, ink, ink);
  for (int y = 0; y < font->h; y++)
    for (int x = 0; x < font->w; x++) {
      SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
      SDL_FillRect(out, &at, blank || pixel_of(font, x, y) == key ? magenta : inked);
    }
  const bool written = save_surface_png(out, path);
  SDL_FreeSurface(out);
  return written;
}

// A background far from the one shown in every pixel of the screen: each
// channel of the shown colour taken to the other end of its range (white
// where the shown picture leaves the screen black), so that the panels, the
// tracks and the backdrop cut from it differ from the skin's at every
// brightness; written as a PNG.
bool write_far_background(SDL_Surface* shown, const std::string& path) {
  SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  if (!out) return false;
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) {
      Uint8 r = 0, g = 0, b = 0;
      if (x < shown->w && y < shown->h) SDL_GetRGB(pixel_of(shown, x, y), shown->format, &r, &g, &b);
      SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
      SDL_FillRect(out, &at, SDL_MapRGB(out->format, r < 128 ? 255 : 0, g < 128 ? 255 : 0, b < 128 ? 255 : 0));
    }
  const bool written = save_surface_png(out, path);
  SDL_FreeSurface(out);
  return written;
}

// The inks of the font's rows that tell a list's names apart, as the screen
// shows them: every colour of a glyph pixel in each row.
struct Ink {
  const char* name;
  int row;
};
const Ink inks[] = {{"white", ROW_WHITE}, {"mark", ROW_RED}, {"green", ROW_GREEN}, {"grey", ROW_GREY}};

std::vector<Rgb8> colours_of_row(SDL_Surface* font, int row) {
  const Uint32 key = SDL_MapRGB(font->format, 255, 0, 255);
  std::vector<Uint16> values;
  for (int y = row; y < row + GLYPH_H && y < font->h; y++)
    for (int x = 0; x < font->w; x++)
      if (pixel_of(font, x, y) != key) values.push_back(pixel_of(font, x, y));
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::vector<Rgb8> colours;
  for (Uint16 v : values) {
    Rgb8 c;
    SDL_GetRGB(v, font->format, &c.r, &c.g, &c.b);
    colours.push_back(c);
  }
  return colours;
}

bool read_screenshot(const std::string& path, Screenshot* shot) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return false;
  SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  if (rgb) SDL_BlitSurface(s, nullptr, rgb, nullptr);
  SDL_FreeSurface(s);
  if (!rgb) return false;
  shot->w = rgb->w;
  shot->h = rgb->h;
  shot->pixels.clear();
  for (int y = 0; y < rgb->h; y++)
    for (int x = 0; x < rgb->w; x++) {
      Uint32 v;
      memcpy(&v, static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch + 4 * x, 4);
      shot->pixels.push_back(
          Rgb8{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
  SDL_FreeSurface(rgb);
  return true;
}

// Whether a screen (or every screen) meets the goals of text and
// selection: "meets", or what falls short.
std::string screen_verdict(const ContrastFigures& f, const SelectionFigures& s) {
  std::string short_of;
  if (f.lowest < TEXT_GOAL) short_of = "text";
  if (s.lowest < SELECTION_GOAL || !s.missing.empty()) short_of += short_of.empty() ? "selection" : ", selection";
  if (!s.missing.empty()) short_of += " (not found: " + s.missing + ")";
  return short_of.empty() ? "meets" : "falls short: " + short_of;
}

void print_figures(const std::string& name, const ContrastFigures& f, const SelectionFigures& s) {
  const double share = f.text_pixels > 0 ? 100.0 / static_cast<double>(f.text_pixels) : 0;
  printf("%-28s %7ld %8.2f %10.2f%% %9.2f%%", name.c_str(), f.text_pixels, f.lowest, f.under_4_5 * share,
         f.under_7 * share);
  if (s.mark_pixels > 0) printf(" %10.2f", s.lowest);
  else printf(" %10s", "-");
  printf("  %s\n", screen_verdict(f, s).c_str());
}

// A goal's line: the goal, the lowest figure, where it is, the verdict.
bool print_goal(const char* goal, const std::string& figure, bool meets) {
  printf("goal %s: %s: %s\n", goal, figure.c_str(), meets ? "meets" : "falls short");
  return meets;
}

// The renders of the sheet's script: as the skin is, with its font blank,
// with every glyph pixel black, and white; and with the font blank on a
// background far from the skin's.
enum Render {
  AS_IT_IS,
  BLANK_FONT,
  BLACK_INK,
  WHITE_INK,
  FAR_BACKGROUND,
  RENDER_COUNT
};

} // namespace

int measure_sheet_contrast(Sheet* sheet) {
  if (sheet->skin.empty()) sheet->skin = "default";
  if (!skin_and_language_here(*sheet)) return 2;
  SDL_Surface* font = shown_picture(sheet->skin, PICTURE_FONT);
  SDL_Surface* background = shown_picture(sheet->skin, PICTURE_BACKGROUND);
  if (!font || !background) {
    fprintf(stderr, "vorpex-replay: cannot read the pictures of the skin %s\n", sheet->skin.c_str());
    SDL_FreeSurface(font);
    SDL_FreeSurface(background);
    return 1;
  }
  std::vector<char> stage = temporary_name("vorpex-contrast-");
  if (!mkdtemp(stage.data())) {
    SDL_FreeSurface(font);
    SDL_FreeSurface(background);
    return 1;
  }
  const std::string pictures = std::string(stage.data()) + "/";
  const bool written = write_font_variant(font, true, 0, pictures + "blank.png") &&
                       write_font_variant(font, false, 0, pictures + "black.png") &&
                       write_font_variant(font, false, 255, pictures + "white.png") &&
                       write_far_background(background, pictures + "far.png");
  // The panels as the default settings show them: the background on the
  // screen (from its top left corner, black where it ends) darkened once by
  // the default gamma.
  const SettingRow* gamma = setting_row_of(&settings.gamma);
  set_setting_value(*gamma, gamma->default_value);
  SDL_Surface* panel = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 16, 0xF800, 0x07E0, 0x001F, 0);
  if (panel) SDL_BlitSurface(background, nullptr, panel, nullptr);
  if (panel) apply_gamma(panel);
  const bool panels_written = panel && save_surface_png(panel, pictures + "panels.png");
  SDL_FreeSurface(panel);
  Screenshot panels;
  const bool panels_read = panels_written && read_screenshot(pictures + "panels.png", &panels);
  std::vector<std::vector<Rgb8>> ink_colours;
  for (const Ink& ink : inks) ink_colours.push_back(colours_of_row(font, ink.row));
  SDL_FreeSurface(font);
  SDL_FreeSurface(background);
  std::vector<std::vector<Screenshot>> renders(RENDER_COUNT);
  std::vector<std::string> names;
  int status = written && panels_read ? 0 : 1;
  for (int v = 0; v < RENDER_COUNT && status == 0; v++) {
    Sheet run = *sheet;
    static const char* const fonts[] = {"", "blank.png", "black.png", "white.png", "blank.png"};
    static_assert(sizeof fonts / sizeof fonts[0] == RENDER_COUNT, "a font for every render");
    if (fonts[v][0]) run.font = pictures + fonts[v];
    if (v == FAR_BACKGROUND) run.background = pictures + "far.png";
    // Every play's copy at one place: where the copy is a folder in place
    // of the card, the paths on screen are the same in every render.
    run.card = pictures + "card";
    status = play_sheet_script(&run);
    const std::vector<std::string> shots = status == 0 ? shots_of(run) : std::vector<std::string>();
    if (v == AS_IT_IS) names = shots;
    if (status == 0 && (shots != names || shots.empty())) {
      fprintf(stderr, "vorpex-replay: the renders of the script took different screenshots\n");
      status = 1;
    }
    for (size_t k = 0; k < shots.size() && status == 0; k++) {
      Screenshot shot;
      if (!read_screenshot(run.folder + "shots/" + shots[k], &shot)) status = 1;
      renders[size_t(v)].push_back(shot);
    }
    remove_run_folder(run);
    remove_tree(run.card);
  }
  for (const char* name : {"blank.png", "black.png", "white.png", "far.png", "panels.png"})
    unlink((pictures + name).c_str());
  rmdir(stage.data());
  if (status != 0) return status;

  // Every screen has its own marks in the table of the sheet's screens;
  // the sheet's own script takes each of them once.
  if (sheet->script.empty() && names.size() != static_cast<size_t>(SHEET_SCREEN_COUNT)) {
    fprintf(stderr, "vorpex-replay: the sheet took %zu screenshots, and its table of marks has %d screens\n",
            names.size(), SHEET_SCREEN_COUNT);
    return 1;
  }
  printf("%-28s %7s %8s %11s %10s %10s  %s\n", "screen", "text px", "lowest", "under 4.5:1", "under 7:1", "selection",
         "verdict");
  ContrastFigures total;
  SelectionFigures selection_total;
  std::string lowest_text_on, lowest_selection_on;
  // The own marks not found, each with the screens it is missing on.
  std::vector<std::pair<std::string, std::string>> missing_marks;
  int screens_missing = 0;
  for (size_t k = 0; k < names.size(); k++) {
    const std::string name = caption_of(names[k]);
    const ContrastFigures f =
        measure_contrast(renders[AS_IT_IS][k], renders[BLANK_FONT][k], renders[BLACK_INK][k], renders[WHITE_INK][k]);
    const SheetScreen* own = sheet_screen_of(names[k]);
    const SheetScreen unknown = {"", 0, {}};
    SelectionFigures s =
        measure_selection(renders[BLANK_FONT][k], renders[FAR_BACKGROUND][k], panels, own ? *own : unknown);
    if (!own) s.missing = "its own mark (the table of the sheet's screens has no " + names[k] + ")";
    if (f.lowest < total.lowest) lowest_text_on = name;
    if (s.mark_pixels > 0 && s.lowest < selection_total.lowest) lowest_selection_on = name;
    if (!s.missing.empty()) {
      screens_missing++;
      size_t m = 0;
      while (m < missing_marks.size() && missing_marks[m].first != s.missing) m++;
      if (m == missing_marks.size()) missing_marks.push_back({s.missing, name});
      else missing_marks[m].second += ", " + name;
    }
    add_figures(&total, f);
    add_selection(&selection_total, s);
    print_figures(name, f, s);
  }
  if (screens_missing > 0)
    selection_total.missing =
        "the own marks of " + std::to_string(screens_missing) + " screen" + (screens_missing == 1 ? "" : "s");
  print_figures("every screen", total, selection_total);
  // The inks, two by two; the same on every screen, for a glyph's pixels
  // cover what lies behind them.
  printf("inks (CIEDE2000)");
  double lowest = -1;
  std::string lowest_pair;
  for (size_t a = 0; a < count_of(inks); a++)
    for (size_t b = a + 1; b < count_of(inks); b++) {
      const double d = lowest_difference(ink_colours[a], ink_colours[b]);
      printf(" %s/%s %.1f", inks[a].name, inks[b].name, d);
      if (lowest < 0 || d < lowest) {
        lowest = d;
        lowest_pair = std::string(inks[a].name) + "/" + inks[b].name;
      }
    }
  printf("; lowest %.1f\n", lowest);
  // The verdict: each goal beside its figure.
  char figure[128];
  snprintf(figure, sizeof figure, "lowest %.2f on %s at (%d, %d)", total.lowest, lowest_text_on.c_str(), total.lowest_x,
           total.lowest_y);
  int short_goals = 0;
  short_goals += !print_goal("text at least 4.5:1", total.text_pixels > 0 ? figure : "no text on any screen",
                             total.text_pixels > 0 && total.lowest >= TEXT_GOAL);
  snprintf(figure, sizeof figure, "lowest %.2f on %s", selection_total.lowest, lowest_selection_on.c_str());
  std::string selection = selection_total.mark_pixels > 0 ? figure : "no mark on any screen";
  for (const auto& mark : missing_marks) selection += "; not found: " + mark.first + " on " + mark.second;
  short_goals +=
      !print_goal("selection at least 3:1", selection,
                  selection_total.mark_pixels > 0 && selection_total.lowest >= SELECTION_GOAL && missing_marks.empty());
  snprintf(figure, sizeof figure, "lowest %.1f (%s)", lowest, lowest_pair.c_str());
  short_goals += !print_goal("inks at least 20 (CIEDE2000)", figure, lowest >= INK_GOAL);
  if (short_goals == 0) printf("the skin %s meets every goal\n", sheet->skin.c_str());
  else printf("the skin %s falls short of %d goal%s\n", sheet->skin.c_str(), short_goals, short_goals == 1 ? "" : "s");
  return short_goals == 0 ? 0 : 1;
}
