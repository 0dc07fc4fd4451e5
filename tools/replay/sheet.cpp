// The contact sheet: its run folder, the play on a copy of the card in a
// child process, and the composing of the grid (see sheet.h).
#include "sheet.h"

#include "replay.h"

#include "platform/platform.h"
#include "platform/script.h"
#include "settings/config.h"
#include "shared/files.h"
#include "shared/screen.h"
#include "skins/skin.h"
#include "ui/draw.h"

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

#include "sheet_script.h"

namespace {

constexpr int SHEET_COLUMNS = 4;
constexpr int SHEET_GAP = 4;      // pixels around every cell
constexpr int SHEET_CAPTION = 13; // height of the name under a screen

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

} // namespace

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::vector<char> here(4096);
  if (!getcwd(here.data(), here.size())) return path;
  return std::string(here.data()) + "/" + path;
}

std::vector<char> temporary_name(const char* prefix) {
  const char* folder = getenv("TMPDIR");
  const std::string name = std::string(folder && folder[0] ? folder : "/tmp") + "/" + prefix + "XXXXXX";
  return std::vector<char>(name.c_str(), name.c_str() + name.size() + 1);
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

std::string caption_of(const std::string& file) {
  std::string name = file.substr(0, file.size() - 4);
  size_t start = name.find_first_not_of("0123456789");
  if (start != std::string::npos && name[start] == '-') start++;
  name = start == std::string::npos ? name : name.substr(start);
  std::replace(name.begin(), name.end(), '-', ' ');
  return name;
}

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

int make_sheet(Sheet* sheet) {
  if (!skin_and_language_here(*sheet)) return 2;
  sheet->out = absolute(sheet->out);
  const int played = play_sheet_script(sheet);
  const int result = played == 0 ? compose(*sheet) : played;
  remove_run_folder(*sheet);
  return result;
}
