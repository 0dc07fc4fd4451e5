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
#include "contrast.h"

#include "app/program.h"
#include "core/layout.h"
#include "core/settings_record.h"
#include "platform/buttons.h"
#include "platform/count_of.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "settings/config.h"
#include "shared/files.h"
#include "shared/screen.h"
#include "skins/skin.h"
#include "ui/draw.h"
#include "ui/settings_rows.h"

#include <SDL_image.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "builtin_images.h"
#include "sheet_script.h"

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
  std::string font;       // for the contrast: the font picture the skin is played with
  std::string background; // and its background picture, likewise
  std::string out;        // the PNG to write (absolute)
  std::string skin;       // "" plays the default one
  std::string language;   // likewise
  std::string script;     // "" for the built-in tour
  std::string folder;     // the scratch run folder
  std::string card;       // where the play's copy of the card is made ("" in the run folder)
};

// The exit status of a sheet or a contrast whose card is not the demo card
// as it was laid out.
const int CARD_NOT_AS_MADE = 3;

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::vector<char> here(4096);
  if (!getcwd(here.data(), here.size())) return path;
  return std::string(here.data()) + "/" + path;
}

// A name for mkdtemp in the folder of temporary files: $TMPDIR, else /tmp.
std::vector<char> temporary_name(const char* prefix) {
  const char* folder = getenv("TMPDIR");
  const std::string name = std::string(folder && folder[0] ? folder : "/tmp") + "/" + prefix + "XXXXXX";
  return std::vector<char>(name.c_str(), name.c_str() + name.size() + 1);
}

// For the contrast: the skin is played with another font or background.
bool varied(const Sheet& sheet) { return !sheet.font.empty() || !sheet.background.empty(); }

bool copy_picture(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  return static_cast<bool>(out);
}

// For the contrast: skin/ as here, but the skin played has the font or the
// background given (its other pictures are links to the skin's own).
bool make_skin_folder(const Sheet& sheet, const std::string& here) {
  const std::string skins = sheet.folder + "skin/", own = skins + sheet.skin + "/";
  if (mkdir(skins.c_str(), 0777) != 0) return false;
  if (DIR* dir = opendir((here + "skin").c_str())) {
    while (struct dirent* e = readdir(dir))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0 && e->d_name != sheet.skin &&
          symlink((here + "skin/" + e->d_name).c_str(), (skins + e->d_name).c_str()) != 0) {
        closedir(dir);
        return false;
      }
    closedir(dir);
  }
  if (mkdir(own.c_str(), 0777) != 0) return false;
  for (const char* name : {"bg.png", "fonte.png", "icones.png", "outils.png"}) {
    const std::string& given = strcmp(name, "bg.png") == 0      ? sheet.background
                               : strcmp(name, "fonte.png") == 0 ? sheet.font
                                                                : "";
    if (given.empty() ? symlink((here + "skin/" + sheet.skin + "/" + name).c_str(), (own + name).c_str()) != 0
                      : !copy_picture(given, own + name))
      return false;
  }
  return true;
}

// A run folder of its own, so that nothing of the current folder changes:
// lng/, skin/ and vorpex.vqa are links to the current folder's, vorpex.ini
// holds only the skin and the language chosen, and the script's
// screenshots land in shots/.
bool make_run_folder(Sheet* sheet) {
  std::vector<char> pattern = temporary_name("vorpex-sheet-");
  if (!mkdtemp(pattern.data())) return false;
  sheet->folder = std::string(pattern.data()) + "/";
  const std::string here = absolute(".") + "/";
  for (const char* name : {"lng", "skin", "vorpex.vqa"})
    if ((!varied(*sheet) || strcmp(name, "skin") != 0) && access((here + name).c_str(), F_OK) == 0 &&
        symlink((here + name).c_str(), (sheet->folder + name).c_str()) != 0)
      return false;
  if (varied(*sheet) && !make_skin_folder(*sheet, here)) return false;
  if (mkdir((sheet->folder + "shots").c_str(), 0777) != 0) return false;
  // The default settings with the skin and the language given: nothing of
  // this folder's vorpex.ini reaches the play, whose first folder is so the
  // root of the card it plays on.
  std::ofstream ini(sheet->folder + "vorpex.ini");
  if (!sheet->language.empty()) ini << "language: " << sheet->language << "\n";
  if (!sheet->skin.empty()) ini << "skin: " << sheet->skin << "\n";
  return static_cast<bool>(ini);
}

void remove_run_folder(const Sheet& sheet) {
  if (varied(sheet)) remove_tree(sheet.folder + "skin");
  if (DIR* dir = opendir((sheet.folder + "shots").c_str())) {
    while (struct dirent* e = readdir(dir))
      if (e->d_name[0] != '.') unlink((sheet.folder + "shots/" + e->d_name).c_str());
    closedir(dir);
  }
  rmdir((sheet.folder + "shots").c_str());
  // The card's copy: a folder of its own, or the place where the play's
  // tmpfs was, which ended with the play.
  remove_tree(sheet.folder + "card");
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
  if (chdir(sheet.folder.c_str()) != 0 || !open_screen()) return 1;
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

// Whether a name is one the program lists and vorpex.ini holds: an entry of
// its folder itself (no "/" in it, neither "." nor ".."), written as one word.
bool usable_name(const std::string& name, const char* key) {
  return setting_word_fits(key, name) && name.find('/') == std::string::npos && name != "." && name != "..";
}

// Whether the skin and the language exist here and can be chosen; prints
// why not. The program given a name it cannot find or read back whole
// would show the default skin or no language, and the sheet measure them.
bool skin_and_language_here(const Sheet& sheet) {
  struct stat status;
  if (!sheet.skin.empty() && !usable_name(sheet.skin, "skin:")) {
    fprintf(stderr,
            "vorpex-replay: the skin name '%s' cannot be chosen: vorpex.ini holds it as one word, without "
            "blanks, control bytes or \"/\"\n",
            sheet.skin.c_str());
    return false;
  }
  if (!sheet.skin.empty() && sheet.skin != "default" &&
      (stat(("skin/" + sheet.skin).c_str(), &status) != 0 || !S_ISDIR(status.st_mode))) {
    fprintf(stderr, "vorpex-replay: there is no skin/%s/ here\n", sheet.skin.c_str());
    return false;
  }
  if (!sheet.language.empty() && !usable_name(sheet.language, "language:")) {
    fprintf(stderr,
            "vorpex-replay: the language name '%s' cannot be chosen: vorpex.ini holds it as one word, "
            "without blanks, control bytes or \"/\"\n",
            sheet.language.c_str());
    return false;
  }
  if (!sheet.language.empty() && access(("lng/" + sheet.language + ".lng").c_str(), R_OK) != 0) {
    fprintf(stderr, "vorpex-replay: there is no lng/%s.lng here\n", sheet.language.c_str());
    return false;
  }
  return true;
}

// ---- the card the sheet plays on ----

// Copies a tree of the card: folders, files with their bytes, links as
// links, named pipes as pipes, each with its mode and its dates; owners are
// not kept (a FAT card has none to give). Other kinds are left out.
bool copy_tree(const std::string& from, const std::string& to) {
  struct stat status;
  if (lstat(from.c_str(), &status) != 0) return false;
  bool copied = true;
  if (S_ISDIR(status.st_mode)) {
    if (mkdir(to.c_str(), 0700) != 0 && errno != EEXIST) return false;
    DIR* dir = opendir(from.c_str());
    if (!dir) return false;
    while (struct dirent* e = readdir(dir))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
        copied = copy_tree(from + "/" + e->d_name, to + "/" + e->d_name) && copied;
    closedir(dir);
  } else if (S_ISREG(status.st_mode)) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    if (in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
    out.close();
    copied = in.good() || in.eof() ? static_cast<bool>(out) : false;
  } else if (S_ISLNK(status.st_mode)) {
    std::vector<char> target(static_cast<size_t>(status.st_size) + 4096);
    const ssize_t length = readlink(from.c_str(), target.data(), target.size() - 1);
    if (length < 0) return false;
    target[static_cast<size_t>(length)] = '\0';
    copied = symlink(target.data(), to.c_str()) == 0;
  } else if (S_ISFIFO(status.st_mode)) {
    copied = mkfifo(to.c_str(), 0600) == 0;
  } else {
    return true;
  }
  if (!S_ISLNK(status.st_mode)) copied = chmod(to.c_str(), status.st_mode & 07777) == 0 && copied;
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  return utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 && copied;
}

// Called in the child that plays, before the program starts: the card it
// plays on becomes a copy of the card, private to this play, and the card
// itself is only read. Where the child may have a mount namespace of its
// own, the copy is a tmpfs of the card's size put in the card's place, so
// that every play shows the same paths and the same free space as the card
// would; elsewhere it is the folder given, named as the card (*in_place
// false). A play killed half way leaves the card as it was.
bool play_on_a_copy_of_the_card(const std::string& copy, bool* in_place) {
  *in_place = true;
  std::string card = platform_card_root();
  struct stat status;
  if (lstat(card.c_str(), &status) != 0) return true; // no card: nothing to keep
  struct statfs space;
  const unsigned long long bytes =
      statfs(card.c_str(), &space) == 0 ? static_cast<unsigned long long>(space.f_blocks) * space.f_bsize : 0;
  const std::string size = "size=" + std::to_string(bytes > 0 ? bytes : 1ULL << 30);
  if (mkdir(copy.c_str(), 0700) != 0) return false;
  if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
      mount("vorpex-card", copy.c_str(), "tmpfs", 0, size.c_str()) == 0) {
    if (!copy_tree(card, copy)) return false;
    if (mount(copy.c_str(), card.c_str(), nullptr, MS_BIND, nullptr) == 0) return true;
  } else if (!copy_tree(card, copy)) {
    return false;
  }
  *in_place = false;
  platform_set_card_root((copy + "/").c_str());
  return true;
}

// Where the copy of the card is a folder of its own, the programs that the
// run folder's associations name on the card are named in the copy, as the
// files they open are: every screen shows the one folder. The run folder's
// vorpex.vqa, a link to the current folder's, becomes a file of its own.
bool associate_in_the_copy(const Sheet& sheet, const std::string& card, const std::string& copy) {
  const std::string path = sheet.folder + "vorpex.vqa";
  std::ifstream in(path, std::ios::binary);
  if (!in) return true; // no associations
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (size_t at = 0; (at = text.find(card, at)) != std::string::npos; at += copy.size())
    text.replace(at, card.size(), copy);
  if (unlink(path.c_str()) != 0) return false;
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// The sheet's own walk goes through the demo card as scripts/make-demo-card
// lays it out: it launches apps/hello.gpe, opens docs/readme.txt, and makes
// its copies, folders and names in empty/, which must hold nothing. A card
// that the tour or the preview has changed there would lead the walk to
// other screens than its table of marks names, and every figure would be
// of the wrong screen: such a card is refused, with what differs.
bool card_holds_the_sheets_walk(std::string* differs) {
  const std::string card = platform_card_root();
  struct stat status;
  for (const char* file : {"apps/hello.gpe", "docs/readme.txt"}) {
    if (stat((card + file).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
      *differs = std::string(file) + " is missing";
      return false;
    }
  }
  DIR* folder = opendir((card + "empty").c_str());
  if (!folder) {
    *differs = "there is no folder empty/";
    return false;
  }
  bool nothing = true;
  while (const struct dirent* entry = readdir(folder))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) nothing = false;
  closedir(folder);
  if (!nothing) *differs = "empty/ is not empty";
  return nothing;
}

// Makes the run folder and plays the script there in a child process (the
// program ends its process when the script ends); 0 when it played to its
// end, with the screenshots in the run folder's shots/; CARD_NOT_AS_MADE
// when the sheet's own walk cannot play on the card.
int play_sheet_script(Sheet* sheet) {
  std::string differs;
  if (sheet->script.empty() && !card_holds_the_sheets_walk(&differs)) {
    fprintf(stderr,
            "vorpex-replay: the card %s is not the demo card as it was laid out (%s), which the sheet's walk "
            "needs: scripts/run --sheet and scripts/run --contrast lay it out anew\n",
            platform_card_root(), differs.c_str());
    return CARD_NOT_AS_MADE;
  }
  if (!sheet->script.empty()) sheet->script = absolute(sheet->script);
  if (!make_run_folder(sheet)) {
    fprintf(stderr, "vorpex-replay: cannot make a run folder for temporary files ($TMPDIR, else /tmp)\n");
    return 1;
  }
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    // The play ends with this tool.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::string card = platform_card_root();
    const std::string copy = sheet->card.empty() ? sheet->folder + "card" : sheet->card;
    bool in_place = true;
    if (!play_on_a_copy_of_the_card(copy, &in_place)) {
      fprintf(stderr, "vorpex-replay: cannot copy the card %s to play on\n", platform_card_root());
      _Exit(1);
    }
    if (!in_place && !associate_in_the_copy(*sheet, card, copy + "/")) _Exit(1);
    // The sheet's screens show the copy's paths: it is named. (The
    // contrast, which plays several times, shows no screen.)
    if (!in_place && sheet->card.empty())
      fprintf(stderr, "vorpex-replay: no mount namespace can be made here: playing on a copy of the card %s in %s/\n",
              card.c_str(), copy.c_str());
    if (chdir(sheet->folder.c_str()) != 0) _Exit(1);
    // The program's own lines would mix with the sheet's.
    if (!freopen("/dev/null", "w", stdout)) _Exit(1);
    _Exit(replay(sheet->script.empty() ? nullptr : sheet->script.c_str(), sheet_script));
  }
  int played = -1;
  if (child > 0) waitpid(child, &played, 0);
  if (child > 0 && WIFEXITED(played) && WEXITSTATUS(played) == 0) return 0;
  fprintf(stderr, "vorpex-replay: the script did not play to its end\n");
  return 1;
}

// This process lays out the screenshots of the script played.
int make_sheet(Sheet* sheet) {
  if (!skin_and_language_here(*sheet)) return 2;
  sheet->out = absolute(sheet->out);
  const int played = play_sheet_script(sheet);
  const int result = played == 0 ? compose(*sheet) : played;
  remove_run_folder(*sheet);
  return result;
}

// ---- what a person must see: text, selection, inks ----

SDL_Surface* decode_builtin(const BuiltinImage& image) {
  SDL_RWops* source = SDL_RWFromConstMem(image.data, static_cast<int>(image.size));
  SDL_Surface* decoded = source ? IMG_LoadPNG_RW(source) : nullptr;
  if (source) SDL_RWclose(source);
  return decoded;
}

// The places of the background and the font in skin_pictures, the order in
// which the program loads a skin's pictures.
const int BACKGROUND_PICTURE = 0;
const int FONT_PICTURE = 1;

// A picture the program shows with the skin (its own, else the built-in
// one; skin_pictures[k]) in the 16-bit colours of the screen.
SDL_Surface* shown_picture(const std::string& skin_name, int k, const BuiltinImage& builtin) {
  SDL_Surface* format = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
  if (!format) return nullptr;
  PictureFate fate;
  SDL_Surface* decoded = decode_skin_picture(("skin/" + skin_name + "/" + skin_pictures[k].file).c_str(), &fate);
  SDL_Surface* shown = decoded ? SDL_ConvertSurface(decoded, format->format, SDL_SWSURFACE) : nullptr;
  SDL_FreeSurface(decoded);
  if (!shown) {
    decoded = decode_builtin(builtin);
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

// Plays the sheet's script once for each render, then compares the
// screenshots.
int measure_sheet_contrast(Sheet* sheet) {
  if (sheet->skin.empty()) sheet->skin = "default";
  if (!skin_and_language_here(*sheet)) return 2;
  SDL_Surface* font = shown_picture(sheet->skin, FONT_PICTURE, builtin_fonte_png);
  SDL_Surface* background = shown_picture(sheet->skin, BACKGROUND_PICTURE, builtin_bg_png);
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
