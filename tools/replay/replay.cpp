// vorpex-replay [--card FOLDER] SCRIPT: runs the real program on SDL's dummy video driver
// with button events read from a script, one command a line:
//   press BUTTON | release BUTTON | tap BUTTON | hold BUTTON FRAMES
//   wait FRAMES
//   shot FILE.png | advance MILLISECONDS | end
// BUTTON is a number or one of up, up-left, left, down-left, down,
// down-right, right, up-right, start, select, l, r, a, b, y, x, vol+, vol-,
// click. "#" starts a comment. The program runs in the current folder, as
// the console's menu would start it from its own folder; --card puts the
// card somewhere else than where this build expects it.
//
// vorpex-replay [--card FOLDER] --sheet OUT.png [--skin NAME] [--language NAME] [SCRIPT]:
// the contact sheet. The script (by default the built-in tour of every
// screen, scripts/sheet.txt) plays with the given skin and language of the
// current folder, and every screenshot it takes becomes a cell of one PNG
// grid, with the screen's name under it (the shot's file name without its
// number and ending).
#include "app/program.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "settings/config.h"
#include "skins/skin.h"
#include "ui/draw.h"

#include <SDL_image.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sheet_script.h"

namespace {

const char* const button_names[] = {"up",    "up-left", "left", "down-left", "down", "down-right", "right",
                                    "up-right", "start", "select", "l",      "r",    "a",          "b",
                                    "y",     "x",       "vol+", "vol-",      "click"};

int button_of(const std::string& word) {
  for (int b = 0; b < 19; b++)
    if (word == button_names[b]) return b;
  char* end = nullptr;
  long n = strtol(word.c_str(), &end, 10);
  if (!word.empty() && *end == '\0' && n >= 0 && n < 19) return static_cast<int>(n);
  return -1;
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
    int button = button_of(arg);
    long value = strtol(arg.c_str(), nullptr, 10);
    if ((command == "press" || command == "release" || command == "tap" || command == "hold") && button < 0) {
      fprintf(stderr, "vorpex-replay: %s:%d: unknown button '%s'\n", name, number, arg.c_str());
      return false;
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

// Plays a script with the program; returns its exit status.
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

// ---- the contact sheet ----

constexpr int SHEET_COLUMNS = 4;
constexpr int SHEET_GAP = 4;      // pixels around every cell
constexpr int SHEET_CAPTION = 13; // height of the name under a screen

struct Sheet {
  std::string out;      // the PNG to write (absolute)
  std::string skin;     // "" keeps the one of vorpex.ini
  std::string language; // likewise
  std::string script;   // "" for the built-in tour
  std::string folder;   // the scratch run folder
};

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::vector<char> here(4096);
  if (!getcwd(here.data(), here.size())) return path;
  return std::string(here.data()) + "/" + path;
}

// A run folder of its own, so that nothing of the current folder changes:
// lng/, skin/ and vorpex.vqa are links to the current folder's, vorpex.ini
// is a copy that chooses the skin and the language, and the script's
// screenshots land in shots/.
bool make_run_folder(Sheet* sheet) {
  char pattern[] = "/tmp/vorpex-sheet-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  sheet->folder = std::string(pattern) + "/";
  const std::string here = absolute(".") + "/";
  for (const char* name : {"lng", "skin", "vorpex.vqa"})
    if (access((here + name).c_str(), F_OK) == 0 && symlink((here + name).c_str(), (sheet->folder + name).c_str()) != 0)
      return false;
  if (mkdir((sheet->folder + "shots").c_str(), 0777) != 0) return false;
  // The settings of this folder, with the skin and the language given
  // (a key given twice takes its later value).
  std::ofstream ini(sheet->folder + "vorpex.ini");
  std::ifstream settings_here(here + "vorpex.ini");
  if (settings_here) ini << settings_here.rdbuf() << "\n";
  if (!sheet->language.empty()) ini << "language: " << sheet->language << "\n";
  if (!sheet->skin.empty()) ini << "skin: " << sheet->skin << "\n";
  return static_cast<bool>(ini);
}

void remove_run_folder(const Sheet& sheet) {
  if (DIR* dir = opendir((sheet.folder + "shots").c_str())) {
    while (struct dirent* e = readdir(dir))
      if (e->d_name[0] != '.') unlink((sheet.folder + "shots/" + e->d_name).c_str());
    closedir(dir);
  }
  rmdir((sheet.folder + "shots").c_str());
  // lng/ and skin/ are links, unless the current folder had none and the
  // program made an empty skin/.
  for (const char* name : {"lng", "skin", "vorpex.vqa", "vorpex.ini"})
    if (unlink((sheet.folder + name).c_str()) != 0) rmdir((sheet.folder + name).c_str());
  rmdir(sheet.folder.c_str());
}

// The screenshots in the order the script took them (their names begin
// with a number).
std::vector<std::string> shots_of(const Sheet& sheet) {
  std::vector<std::string> names;
  if (DIR* dir = opendir((sheet.folder + "shots").c_str())) {
    while (struct dirent* e = readdir(dir)) {
      size_t length = strlen(e->d_name);
      if (length > 4 && strcmp(e->d_name + length - 4, ".png") == 0) names.push_back(e->d_name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// "07-copy-dialog.png" is shown as "copy dialog".
std::string caption_of(const std::string& file) {
  std::string name = file.substr(0, file.size() - 4);
  size_t start = name.find_first_not_of("0123456789");
  if (start != std::string::npos && name[start] == '-') start++;
  name = start == std::string::npos ? name : name.substr(start);
  std::replace(name.begin(), name.end(), '-', ' ');
  return name;
}

// Lays the screenshots out in a grid, each with its name under it in the
// skin's font, and writes the PNG. Runs in the scratch folder, where the
// program's own start-up reads the skin the sheet shows.
int compose(const Sheet& sheet) {
  const std::vector<std::string> names = shots_of(sheet);
  if (names.empty()) {
    fprintf(stderr, "vorpex-replay: the script took no screenshot\n");
    return 1;
  }
  if (chdir(sheet.folder.c_str()) != 0 || SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
  if (!screen) return 1;
  load_settings();
  load_skin();
  build_glyph_x();

  const int count = static_cast<int>(names.size());
  const int columns = std::min(count, SHEET_COLUMNS);
  const int rows = (count + SHEET_COLUMNS - 1) / SHEET_COLUMNS;
  const int cell_w = 320 + SHEET_GAP, cell_h = 240 + SHEET_CAPTION + SHEET_GAP;
  const SDL_PixelFormat* f = screen->format;
  SDL_Surface* grid = SDL_CreateRGBSurface(SDL_SWSURFACE, SHEET_GAP + columns * cell_w, SHEET_GAP + rows * cell_h,
                                           f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
  if (!grid) return 1;
  SDL_FillRect(grid, nullptr, SDL_MapRGB(grid->format, 48, 48, 48));
  int status = 0;
  for (int k = 0; k < count; k++) {
    const int x = SHEET_GAP + (k % SHEET_COLUMNS) * cell_w, y = SHEET_GAP + (k / SHEET_COLUMNS) * cell_h;
    SDL_Surface* shot = IMG_Load(("shots/" + names[k]).c_str());
    if (!shot) {
      status = 1;
      continue;
    }
    SDL_Rect to = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(shot, nullptr, grid, &to);
    SDL_FreeSurface(shot);
    const std::string caption = caption_of(names[k]);
    draw_text(grid, caption.c_str(), x + (320 - 6 * static_cast<int>(caption.size())) / 2, y + 242, ROW_WHITE);
  }
  if (!save_surface_png(grid, sheet.out)) {
    fprintf(stderr, "vorpex-replay: cannot write %s\n", sheet.out.c_str());
    status = 1;
  }
  SDL_FreeSurface(grid);
  SDL_Quit();
  return status;
}

// The script plays in a child process (the program ends its process when
// the script ends); this one lays out its screenshots.
int make_sheet(Sheet* sheet) {
  struct stat status;
  if (!sheet->skin.empty() && sheet->skin != "default" &&
      (stat(("skin/" + sheet->skin).c_str(), &status) != 0 || !S_ISDIR(status.st_mode))) {
    fprintf(stderr, "vorpex-replay: there is no skin/%s/ here\n", sheet->skin.c_str());
    return 2;
  }
  if (!sheet->language.empty() && access(("lng/" + sheet->language + ".lng").c_str(), R_OK) != 0) {
    fprintf(stderr, "vorpex-replay: there is no lng/%s.lng here\n", sheet->language.c_str());
    return 2;
  }
  sheet->out = absolute(sheet->out);
  if (!sheet->script.empty()) sheet->script = absolute(sheet->script);
  if (!make_run_folder(sheet)) {
    fprintf(stderr, "vorpex-replay: cannot make a run folder in /tmp\n");
    return 1;
  }
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(sheet->folder.c_str()) != 0) _Exit(1);
    // The program's own lines would mix with the sheet's.
    if (!freopen("/dev/null", "w", stdout)) _Exit(1);
    _Exit(replay(sheet->script.empty() ? nullptr : sheet->script.c_str(), sheet_script));
  }
  int played = -1;
  if (child > 0) waitpid(child, &played, 0);
  int result = 1;
  if (child > 0 && WIFEXITED(played) && WEXITSTATUS(played) == 0) result = compose(*sheet);
  else fprintf(stderr, "vorpex-replay: the script did not play to its end\n");
  remove_run_folder(*sheet);
  return result;
}

const char* const usage =
    "usage: vorpex-replay [--card FOLDER] SCRIPT\n"
    "       vorpex-replay [--card FOLDER] --sheet OUT.png [--skin NAME] [--language NAME] [SCRIPT]\n";

} // namespace

int main(int argc, char** argv) {
  std::string card;
  Sheet sheet;
  bool sheet_wanted = false;
  const char* script = nullptr;
  for (int k = 1; k < argc; k++) {
    const std::string option = argv[k];
    const bool has_value = k + 1 < argc;
    if (option == "--card" && has_value) card = argv[++k];
    else if (option == "--sheet" && has_value) sheet_wanted = true, sheet.out = argv[++k];
    else if (option == "--skin" && has_value) sheet.skin = argv[++k];
    else if (option == "--language" && has_value) sheet.language = argv[++k];
    else if (option.compare(0, 2, "--") != 0 && !script) script = argv[k];
    else {
      fprintf(stderr, "%s", usage);
      return 2;
    }
  }
  if ((!sheet_wanted && (!script || !sheet.skin.empty() || !sheet.language.empty())) || (sheet_wanted && sheet.out.empty())) {
    fprintf(stderr, "%s", usage);
    return 2;
  }
  if (!card.empty()) {
    // The sheet plays in a folder of its own.
    if (sheet_wanted) {
      char* whole = realpath(card.c_str(), nullptr);
      card = whole ? whole : absolute(card);
      free(whole);
    }
    if (card.back() != '/') card += '/';
    platform_set_card_root(card.c_str());
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!sheet_wanted) return replay(script, nullptr);
  if (script) sheet.script = script;
  return make_sheet(&sheet);
}
