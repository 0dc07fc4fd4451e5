// vorpex-replay [--card FOLDER] SCRIPT: runs the real program on SDL's dummy video driver
// with button events read from a script, one command a line:
//   press BUTTON | release BUTTON | tap BUTTON | hold BUTTON FRAMES
//   wait FRAMES
//   shot FILE.png | advance MILLISECONDS | end
//   settings-row ROW [from ROW]: down (or up) on the settings screen from
//   the row named after "from" (the first row when none is) to ROW, named
//   as scripts name the rows: a setting's key without its colon ("sort"),
//   or the row's own word ("save_current_as_start", "language", "skin",
//   "save_and_restart", "save_and_return", "return_without_saving"); a
//   row that is not there fails the script
// BUTTON is a number or one of up, up-left, left, down-left, down,
// down-right, right, up-right, start, select, l, r, a, b, y, x, vol+, vol-,
// click. "#" starts a comment. The program runs in the current folder, as
// the console's menu would start it from its own folder; --card puts the
// card somewhere else than where this build expects it.
//
// vorpex-replay [--card FOLDER] --sheet OUT.png [--skin NAME] [--language NAME] [SCRIPT]:
// the contact sheet. The script (by default the built-in tour of every
// screen, scripts/sheet.txt) plays with the given skin and language of the
// current folder and the default settings otherwise, and every screenshot
// it takes becomes a cell of one PNG grid, with the screen's name under it
// (the shot's file name without its number and ending).
//
// vorpex-replay [--card FOLDER] --contrast [--skin NAME] [--language NAME] [SCRIPT]:
// what a person must see on every screen of the contact sheet (see
// contrast.h), one line a screen: its text pixels, the lowest contrast
// ratio among them, the share of them under 4.5:1 and under 7:1, the
// lowest contrast of a selection mark against the ground beside it, and
// whether the screen meets the goals of text and selection (or what falls
// short, and which of its own marks was not found); then the CIEDE2000
// differences between the inks of the font's rows; then each goal beside
// its lowest figure and where it is (the screen and the position of the
// lowest text), "meets" or "falls short", and the skin's verdict. The
// exit status is 1 when a goal falls short. The skin is "default" unless
// one is given.
//
// The sheet and the contrast play on a copy of the card of their own, made
// anew for every play, from its root whatever this folder's vorpex.ini
// says; the card itself is only read. A skin or a language
// that cannot be found here, or whose name vorpex.ini cannot hold, is
// refused rather than replaced by the default (exit status 2). The
// built-in tour needs the demo card as it was laid out: another card is
// refused, with what differs (exit status 3, CARD_NOT_AS_MADE).
//
// This file holds the script player and main; sheet.cpp the contact sheet
// (its run folder, the play on a copy of the card, the grid of
// screenshots); contrast_play.cpp the contrast's plays and its verdict, and
// contrast.cpp the measures they are judged by.
#include "replay.h"

#include "contrast_play.h"
#include "sheet.h"

#include "app/program.h"
#include "platform/buttons.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "ui/settings_rows.h"

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// "settings-row ROW [from ROW]": taps down (or up) on the settings screen
// from the row named after "from", the first row when none is, to the row
// named first. A name that no row has fails the script.
bool move_to_settings_row(const std::string& line, const char* name, int number) {
  std::istringstream words(line);
  std::string command, to, from_word, from;
  words >> command >> to >> from_word >> from;
  std::string extra;
  const bool well_formed =
      !to.empty() && (from_word.empty() || (from_word == "from" && !from.empty())) && !(words >> extra);
  if (!well_formed) {
    fprintf(stderr, "vorpex-replay: %s:%d: settings-row takes ROW or ROW from ROW\n", name, number);
    return false;
  }
  const int target = screen_row_named(to), start = from.empty() ? 0 : screen_row_named(from);
  for (const std::string& row : {to, from}) {
    if (!row.empty() && screen_row_named(row) < 0) {
      fprintf(stderr, "vorpex-replay: %s:%d: the settings screen has no row '%s'\n", name, number, row.c_str());
      return false;
    }
  }
  for (int k = start; k < target; k++) script_tap(BUTTON_DOWN);
  for (int k = start; k > target; k--) script_tap(BUTTON_UP);
  return true;
}

// Queues the steps of a script; name is how errors call it.
bool read_script(std::istream& in, const char* name) {
  std::string line;
  int number = 0;
  bool ended = false;
  while (std::getline(in, line)) {
    number++;
    std::string::size_type hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string command, arg;
    long count = 0;
    if (!(words >> command)) continue;
    words >> arg;
    words >> count;
    int button = button_named(arg.c_str());
    long value = strtol(arg.c_str(), nullptr, 10);
    if ((command == "press" || command == "release" || command == "tap" || command == "hold") && button == NO_BUTTON) {
      fprintf(stderr, "vorpex-replay: %s:%d: unknown button '%s'\n", name, number, arg.c_str());
      return false;
    }
    if (command == "settings-row") {
      if (!move_to_settings_row(line, name, number)) return false;
      continue;
    }
    if (command == "press") script_press(button);
    else if (command == "release") script_release(button);
    else if (command == "tap") script_tap(button);
    else if (command == "hold") script_tap(button, static_cast<int>(count));
    else if (command == "wait") script_idle(static_cast<int>(value));
    else if (command == "shot") script_save_png(arg);
    else if (command == "advance") script_advance_ms(static_cast<uint32_t>(value));
    else if (command == "end") {
      script_end();
      ended = true;
    } else {
      fprintf(stderr, "vorpex-replay: %s:%d: unknown command '%s'\n", name, number, command.c_str());
      return false;
    }
  }
  if (!ended) script_end();
  return true;
}

bool read_script_file(const char* path) {
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "vorpex-replay: cannot read %s\n", path);
    return false;
  }
  return read_script(in, path);
}

} // namespace

int replay(const char* script_path, const char* script_text) {
  script_clear();
  if (script_path) {
    if (!read_script_file(script_path)) return 2;
  } else {
    std::istringstream in(script_text);
    if (!read_script(in, "sheet.txt")) return 2;
  }
  script_set_idle_limit(100000);
  return run_program();
}

namespace {

const char* const usage =
    "usage: vorpex-replay [--card FOLDER] SCRIPT\n"
    "       vorpex-replay [--card FOLDER] --sheet OUT.png [--skin NAME] [--language NAME] [SCRIPT]\n"
    "       vorpex-replay [--card FOLDER] --contrast [--skin NAME] [--language NAME] [SCRIPT]\n";

} // namespace

int main(int argc, char** argv) {
  std::string card;
  Sheet sheet;
  bool sheet_wanted = false, contrast_wanted = false;
  const char* script = nullptr;
  for (int k = 1; k < argc; k++) {
    const std::string option = argv[k];
    const bool has_value = k + 1 < argc;
    if (option == "--card" && has_value) card = argv[++k];
    else if (option == "--sheet" && has_value) sheet_wanted = true, sheet.out = argv[++k];
    else if (option == "--contrast") contrast_wanted = true;
    else if (option == "--skin" && has_value) sheet.skin = argv[++k];
    else if (option == "--language" && has_value) sheet.language = argv[++k];
    else if (option.compare(0, 2, "--") != 0 && !script) script = argv[k];
    else {
      fprintf(stderr, "%s", usage);
      return 2;
    }
  }
  const bool played_as_sheet = sheet_wanted || contrast_wanted;
  if ((!played_as_sheet && (!script || !sheet.skin.empty() || !sheet.language.empty())) ||
      (sheet_wanted && sheet.out.empty()) || (sheet_wanted && contrast_wanted)) {
    fprintf(stderr, "%s", usage);
    return 2;
  }
  if (!card.empty()) {
    // The sheet plays in a folder of its own.
    if (played_as_sheet) {
      char* whole = realpath(card.c_str(), nullptr);
      card = whole ? whole : absolute(card);
      free(whole);
    }
    if (card.back() != '/') card += '/';
    platform_set_card_root(card.c_str());
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!played_as_sheet) return replay(script, nullptr);
  if (script) sheet.script = script;
  return contrast_wanted ? measure_sheet_contrast(&sheet) : make_sheet(&sheet);
}
